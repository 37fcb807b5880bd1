/*
 * Turns values, paths, instances, requests and responses into text, so that tests can compare two
 * objects as strings and a failure shows where they differ. A value goes through payload, which
 * picks the C++ type for its CIM type, then elements, which handles scalar or array, then element,
 * which writes one item. Paths and instances held in a value lead back to describe, so nesting of
 * any depth is written out. Requests and responses show only the fields that belong to their
 * operation. Order is kept throughout, so two objects listing the same properties differently get
 * different texts.
 */
#include "Describe.h"

#include <charconv>

namespace xml_test {

using namespace cim;

namespace {

// The quotation marks make an empty string visible and keep the string "1" apart from the number
// 1. Quotation marks inside the text are not escaped.
std::string text(const String& s) { return "\"" + s.toStdString() + "\""; }

// The choice has to be made at compile time: each branch uses calls that exist only for its own
// type, and with an ordinary `if` the template would not compile for the others.
template <class T>
std::string element(const T& v) {
  if constexpr (std::is_same_v<T, String>) {
    return text(v);
  } else if constexpr (std::is_same_v<T, Bool>) {
    return v ? "true" : "false";
  } else if constexpr (std::is_same_v<T, Char16>) {
    // The number is decimal despite the prefix: the letter A gives U+65.
    return "U+" + std::to_string(v.getValue());
  } else if constexpr (std::is_same_v<T, CIMDateTime>) {
    return v.toString().toStdString();
  } else if constexpr (std::is_same_v<T, CIMObjectPath>) {
    return "(" + describe(v) + ")";
  } else if constexpr (std::is_same_v<T, CIMInstance>) {
    return "(" + describe(v) + ")";
  } else if constexpr (std::is_floating_point_v<T>) {
    // to_chars writes the shortest text that reads back as the same number, so two different
    // values never look alike. std::to_string would print six decimals and turn 0.0000001 into
    // 0.000000. No terminating zero is written, so the end comes from the returned pointer.
    char buffer[64];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
  } else {
    // Eight-bit integers are promoted to int here and print as numbers, not as characters.
    return std::to_string(v);
  }
}

// T must be the C++ type that matches the value's CIM type, which the switch in payload sees to.
// An array prints as [1,2] and an empty one as [], so an array of one item is not mistaken for a
// scalar.
template <class T>
std::string elements(const CIMValue& v) {
  if (!v.isArray()) {
    T x;
    v.get(x);
    return element(x);
  }
  Array<T> a;
  v.get(a);
  std::string out = "[";
  for (std::size_t i = 0; i < a.size(); ++i) out += (i ? "," : "") + element(a[i]);
  return out + "]";
}

// Expects a value that is not null; describe tests for that before calling. Arrays share the case
// of their element type, since elements asks the value itself whether it is one.
std::string payload(const CIMValue& v) {
  switch (v.getType()) {
    case CIMDataType::BOOLEAN:
      return elements<Bool>(v);
    case CIMDataType::UINT8:
      return elements<UInt8>(v);
    case CIMDataType::SINT8:
      return elements<Int8>(v);
    case CIMDataType::UINT16:
      return elements<UInt16>(v);
    case CIMDataType::SINT16:
      return elements<Int16>(v);
    case CIMDataType::UINT32:
      return elements<UInt32>(v);
    case CIMDataType::SINT32:
      return elements<Int32>(v);
    case CIMDataType::UINT64:
      return elements<UInt64>(v);
    case CIMDataType::SINT64:
      return elements<Int64>(v);
    case CIMDataType::REAL32:
      return elements<Real32>(v);
    case CIMDataType::REAL64:
      return elements<Real64>(v);
    case CIMDataType::CHAR16:
      return elements<Char16>(v);
    case CIMDataType::STRING:
      return elements<String>(v);
    case CIMDataType::DATETIME:
      return elements<CIMDateTime>(v);
    case CIMDataType::REFERENCE:
      return elements<CIMObjectPath>(v);
    case CIMDataType::EMBEDDEDINSTANCE:
      return elements<CIMInstance>(v);
    default:
      return "?";
  }
}

// With the type in front, a uint16 and a uint32 holding the same number give different texts, so a
// decoder that picks the wrong type is noticed.
std::string typeOf(const CIMDataType& t) {
  return t.toString().toStdString() + (t.isArrayType() ? "[]" : "");
}

}  // namespace

std::string describe(const CIMValue& v) {
  // Has to come first, as a null value has no payload to read. No type is printed here; describe
  // for an instance adds it from the property.
  if (v.isNull()) return "NULL";
  // Marks a number whose exact CIM type is not settled, so it never passes for one with a declared
  // type even when the digits agree.
  if (v.isUntypedNumeric()) return "numeric:" + payload(v);
  return typeOf(v.getCIMDataType()) + ":" + payload(v);
}

// Gives, for example, /root/cimv2:Ex_Thing{...}, with //host in front only if there is a host. A
// missing namespace leaves the slash directly before the colon, so it shows.
std::string describe(const CIMObjectPath& p) {
  if (p.isNull()) return "(null path)";
  std::string out;
  if (!p.getHost().empty()) out += "//" + p.getHost().toStdString();
  out += "/" + p.getNameSpace().toStdString() + ":" + p.getClassName().toStdString() + "{";
  const CIMPropertyArray& keys = p.getKeys();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    out += (i ? ";" : "") + keys[i].getName().toString().toStdString() + "=" +
           describe(keys[i].getValue());
  }
  return out + "}";
}

std::string describe(const CIMInstance& inst) {
  std::string out = inst.getClassName().toStdString() + "{";
  const CIMPropertyArray& props = inst.getProperties();
  for (std::size_t i = 0; i < props.size(); ++i) {
    const CIMProperty& p = props[i];
    out += (i ? ";" : "") + p.getName().toString().toStdString() + "=";
    // The type of a null property is taken from the property, so a null string and a null uint16
    // stay distinct although neither has a value.
    out += p.getValue().isNull() ? typeOf(p.getDataType()) + ":NULL" : describe(p.getValue());
  }
  out += "}";
  // A null path is left out altogether, so an instance that has a path never matches one that
  // lacks it.
  if (!inst.getPath().isNull()) out += " at " + describe(inst.getPath());
  return out;
}

std::string describe(const xml::OperationRequest& r) {
  using xml::Operation;
  std::string out = std::string(xml::operationName(r.op)) + " id=" + r.messageId +
                    " ns=" + r.nameSpace.toStdString() + " ";
  auto flag = [](const char* name, bool v) {
    return std::string(" ") + name + "=" + (v ? "1" : "0");
  };
  // Tells a missing list, "none", from an empty one, "[]". In CIM the first asks for all
  // properties and the second for no properties, so they must not look the same.
  auto propertyList = [&r] {
    std::string pl = " pl=";
    if (!r.hasPropertyList) return pl + "none";
    pl += "[";
    for (std::size_t i = 0; i < r.propertyList.size(); ++i) {
      pl += (i ? "," : "") + r.propertyList[i].toStdString();
    }
    return pl + "]";
  };
  // Fields an operation does not use are left out, so a difference in them goes unnoticed: for
  // DeleteInstance only the path is shown after the head. A new field has to be added to the case
  // of each operation that uses it.
  switch (r.op) {
    case Operation::CreateInstance:
      return out + describe(r.instance);
    case Operation::GetInstance:
      return out + describe(r.path) + flag("lo", r.localOnly) + flag("iq", r.includeQualifiers) +
             flag("ico", r.includeClassOrigin) + propertyList();
    case Operation::ModifyInstance:
      return out + describe(r.instance) + flag("iq", r.includeQualifiers) + propertyList();
    case Operation::DeleteInstance:
      return out + describe(r.path);
    case Operation::EnumerateInstanceNames:
      return out + r.className.toString().toStdString();
    case Operation::EnumerateInstances:
      return out + r.className.toString().toStdString() + flag("deep", r.deepInheritance) +
             flag("lo", r.localOnly) + flag("iq", r.includeQualifiers) +
             flag("ico", r.includeClassOrigin) + propertyList();
    case Operation::References:
    case Operation::ReferenceNames:
    case Operation::Associators:
    case Operation::AssociatorNames: {
      out += describe(r.path) + " ac=" + r.assocClass.toString().toStdString() +
             " rc=" + r.resultClass.toString().toStdString() + " role=" + r.role.toStdString() +
             " rr=" + r.resultRole.toStdString();
      // The two operations that return only names take no flags and no property list, so nothing
      // is printed for them.
      if (r.op == Operation::References || r.op == Operation::Associators) {
        out += flag("iq", r.includeQualifiers) + flag("ico", r.includeClassOrigin) + propertyList();
      }
      return out;
    }
  }
  return out;
}

std::string describe(const xml::OperationResponse& r) {
  using xml::Operation;
  std::string out = std::string(xml::operationName(r.op)) + " id=" + r.messageId;
  // Returns before any payload is looked at, so objects left in a failed response do not appear.
  if (r.isError) {
    return out + " error " + std::to_string(r.errorCode) + " \"" +
           r.errorDescription.toStdString() + "\"";
  }
  switch (r.op) {
    case Operation::CreateInstance:
      return out + " returns " + describe(r.path);
    case Operation::GetInstance:
      return out + " returns " + describe(r.instance);
    case Operation::ModifyInstance:
    case Operation::DeleteInstance:
      return out + " done";
    case Operation::EnumerateInstanceNames:
      // One line per path; an empty result leaves just the head.
      for (const CIMObjectPath& p : r.paths) out += "\n  " + describe(p);
      return out;
    case Operation::EnumerateInstances:
    case Operation::References:
    case Operation::Associators:
      for (const CIMInstance& i : r.instances) out += "\n  " + describe(i);
      // classes and classPaths run in parallel, the path at an index belonging to the class at the
      // same index. The second must therefore be at least as long as the first.
      for (std::size_t i = 0; i < r.classes.size(); ++i) {
        out += "\n  class " + r.classes[i].getName().toString().toStdString() + " at " +
               describe(r.classPaths[i]);
      }
      return out;
    case Operation::ReferenceNames:
    case Operation::AssociatorNames:
      for (const CIMObjectPath& p : r.paths) out += "\n  " + describe(p);
      return out;
  }
  return out;
}

}  // namespace xml_test
