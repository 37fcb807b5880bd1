/*
 * Checks instances against the merged view of their class and computes what gets stored. A create
 * conforms the instance and then derives its path; a modify conforms it, verifies that the keys
 * still match the stored path and then merges it with the stored instance. The later functions
 * rely on conformInstance having run, since it settles value types and rules out undeclared and
 * repeated properties. Nothing here keeps state or touches the repository.
 */
#include "InstanceRules.h"

#include "KeyText.h"
#include "vela/cim/Exception.h"

namespace cim {
namespace embedded {

namespace {

String typeText(const CIMDataType& t) {
  return t.toString() + (t.isArrayType() ? String("[]") : String());
}

String valueTypeText(const CIMValue& v) { return typeText(v.getCIMDataType()); }

// A declaration has no embedded type of its own: it is a string carrying one of these two
// qualifiers.
bool declaredEmbedded(const CIMPropertyDecl& decl) {
  return decl.getDataType().getType() == CIMDataType::STRING &&
         (decl.getQualifier("EmbeddedInstance") || decl.getQualifier("EmbeddedObject"));
}

// Array-ness must match exactly, so a single value is not accepted for an array property, nor an
// array for a single one. Types must be equal too, except for an embedded instance given to a
// string declared to hold one.
bool typeFits(const CIMPropertyDecl& decl, const CIMValue& v) {
  const CIMDataType& d = decl.getDataType();
  if (v.isArray() != d.isArrayType()) return false;
  if (v.getType() == d.getType()) return true;
  return v.getType() == CIMDataType::EMBEDDEDINSTANCE && declaredEmbedded(decl);
}

// Reads the value as T, which throws when it does not fit, and wraps it again so that the result
// carries T's own CIM type.
template <class T>
CIMValue as(const CIMValue& v) {
  T x;
  v.get(x);
  return CIMValue(x);
}

// The untyped numeric `v` as a value of the integer type `type`.
// Throws: ValueCastException when it does not fit.
CIMValue withIntegerType(const CIMValue& v, CIMDataType::Type type) {
  switch (type) {
    case CIMDataType::UINT8:
      return as<UInt8>(v);
    case CIMDataType::SINT8:
      return as<Int8>(v);
    case CIMDataType::UINT16:
      return as<UInt16>(v);
    case CIMDataType::SINT16:
      return as<Int16>(v);
    case CIMDataType::UINT32:
      return as<UInt32>(v);
    case CIMDataType::SINT32:
      return as<Int32>(v);
    case CIMDataType::UINT64:
      return as<UInt64>(v);
    // The caller passes integer types only; the one without a case of its own is read as a signed
    // 64-bit number.
    default:
      return as<Int64>(v);
  }
}

String where(const ClassView& cls, const String& ns) {
  return String("class ") + cls.name() + " in namespace " + ns;
}

}  // namespace

CIMInstance conformInstance(const ClassView& cls, const CIMInstance& instance, const String& ns) {
  CIMPropertyArray properties;
  for (const CIMProperty& p : instance.getProperties()) {
    const CIMPropertyDecl* decl = cls.property(p.getName());
    if (!decl) {
      throw CIMException(CIM_ERR_INVALID_PARAMETER, String("Property ") + p.getName().toString() +
                                                        " is not declared by " + where(cls, ns));
    }
    // Compares against the properties accepted so far, so the second occurrence is the one
    // reported. Names differing only in case count as the same.
    for (const CIMProperty& earlier : properties) {
      if (earlier.getName() == p.getName()) {
        throw CIMException(CIM_ERR_INVALID_PARAMETER, String("Property ") + p.getName().toString() +
                                                          " is given twice for " + where(cls, ns));
      }
    }
    const CIMValue& v = p.getValue();
    const CIMDataType& declared = decl->getDataType();
    // NULL is accepted whatever type it carries; a NULL key is caught later, by instancePath or
    // requireKeysUnchanged.
    if (v.isNull() || typeFits(*decl, v)) {
      // Only untyped numbers are converted. For a uint8 property, an untyped 200 becomes a uint8,
      // an untyped 300 is reported as not fitting, and a value already typed uint32 is refused
      // even if it is 5.
      properties.push_back(p);
    } else if (v.isUntypedNumeric() && declared.isIntegerType() && !declared.isArrayType()) {
      try {
        properties.push_back(CIMProperty(p.getName(), withIntegerType(v, declared.getType())));
      } catch (const ValueCastException&) {
        throw CIMException(CIM_ERR_TYPE_MISMATCH,
                           String("Property ") + p.getName().toString() + " of " + where(cls, ns) +
                               ": " + v.toString() + " does not fit " + typeText(declared));
      }
    } else {
      throw CIMException(CIM_ERR_TYPE_MISMATCH, String("Property ") + p.getName().toString() +
                                                    " of " + where(cls, ns) + " is declared " +
                                                    typeText(declared) + " but given a " +
                                                    valueTypeText(v) + " value");
    }
  }
  // Building a new instance from class name and properties is what drops the remembered path.
  CIMInstance result(instance.getClassCIMName());
  result.setProperties(properties);
  return result;
}

CIMObjectPath instancePath(const ClassView& cls, const CIMInstance& instance, const String& ns) {
  CIMObjectPath path(cls.declaration.getName());
  // Stops at the first key without a usable value, so a path is returned complete or not at all.
  for (const CIMPropertyDecl* key : cls.keys()) {
    const CIMProperty* p = instance.getProperty(key->getName());
    if (!p || p->getValue().isNull()) {
      throw CIMException(CIM_ERR_INVALID_PARAMETER,
                         String("Key property ") + key->getName().toString() + " of " +
                             where(cls, ns) + (p ? " is NULL" : " is missing"));
    }
    path.addKey(key->getName(), p->getValue());
  }
  return path;
}

void requireKeysUnchanged(const ClassView& cls, const CIMInstance& sent,
                          const CIMObjectPath& storedPath, const String& nsKey) {
  for (const CIMPropertyDecl* key : cls.keys()) {
    const CIMProperty* p = sent.getProperty(key->getName());
    if (!p) continue;
    // Wraps both values in one-key paths so that keyText decides equality, as it does for lookups:
    // uint8 5 and uint32 5 are the same key, "a" and "A" are not.
    CIMObjectPath now, before;
    now.addKey(key->getName(), p->getValue());
    before.addKey(key->getName(), storedPath.getKeyValue(key->getName()));
    if (keyText(now, nsKey) != keyText(before, nsKey)) {
      throw CIMException(CIM_ERR_FAILED, String("Attempted to modify a key property: ") +
                                             key->getName().toString() + " of " +
                                             storedPath.toString());
    }
  }
}

CIMInstance modifiedInstance(const ClassView& cls, const CIMInstance& stored,
                             const CIMInstance& sent, const StringArray* propertyList) {
  // For stored Name=a, Size=1, Note=n and sent Size=3: without a list the result is Size=3,
  // Name=a, and Note is gone. With the list Note, the result is Name=a, Size=1, because the
  // unlisted Size is not taken over and Note was not sent.
  if (!propertyList) {
    CIMInstance result = sent;
    for (const CIMPropertyDecl* key : cls.keys()) {
      const CIMProperty* kept = stored.getProperty(key->getName());
      // Keys may be left out of a modify, but the stored instance must keep them, as they have to
      // agree with its path.
      if (!result.getProperty(key->getName()) && kept) result.setProperty(*kept);
    }
    return result;
  }
  CIMInstance result = stored;
  for (const String& name : *propertyList) {
    const CIMPropertyDecl* decl = cls.property(name);
    // A listed key is passed over rather than removed when the sender left it out. An empty list
    // changes nothing.
    if (!decl || decl->isKey()) continue;
    if (const CIMProperty* p = sent.getProperty(name)) {
      result.setProperty(*p);
    } else {
      result.removeProperty(name);
    }
  }
  return result;
}

CIMInstance selectProperties(const CIMInstance& instance, const StringArray* propertyList) {
  if (!propertyList) return instance;
  CIMPropertyArray kept;
  for (const CIMProperty& p : instance.getProperties()) {
    for (const String& name : *propertyList) {
      if (p.getName() == CIMName(name)) {
        kept.push_back(p);
        // Stops at the first match, so a name listed twice does not duplicate the property.
        break;
      }
    }
  }
  // Starting from a copy keeps everything about the instance but its properties. An empty list
  // leaves it with none.
  CIMInstance result = instance;
  result.setProperties(kept);
  return result;
}

}  // namespace embedded
}  // namespace cim
