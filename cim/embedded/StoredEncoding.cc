/*
 * Turns instances, object paths and class declarations into byte strings for storage and back
 * again. Six public functions wrap the work in encode() or decode(), which add or check a leading
 * version byte around matching write and read helpers. Nothing in the bytes names a field, so a
 * reader has to consume fields in exactly the order its writer produced them, and a change to one
 * side needs the same change to the other. Values, paths and instances nest in one another, so
 * their helpers are mutually recursive, and nested objects carry no version byte of their own.
 */
#include "StoredEncoding.h"

#include <cstring>
#include <type_traits>
#include <utility>

#include "ByteReader.h"
#include "ByteWriter.h"
#include "ValueElements.h"
#include "vela/cim/EmbeddedHandle.h"

namespace cim {
namespace embedded {

namespace {

// Value flags. Stored: add, never renumber.
constexpr std::uint8_t kArrayFlag = 1;
// Flags are tested as single bits with &, so a further flag would take the next free bit, 4, not
// 3.
constexpr std::uint8_t kUntypedFlag = 2;  // an untypedNumeric() key value, kept as its text

// Declared ahead because a value can hold a path or an instance, while both of those hold
// properties with values.
void writePath(ByteWriter& w, const CIMObjectPath& path);
void writeInstance(ByteWriter& w, const CIMInstance& instance);
CIMObjectPath readPath(ByteReader& r);
CIMInstance readInstance(ByteReader& r);

void writeString(ByteWriter& w, const String& s) { w.bytes(s.toStdString()); }
String readString(ByteReader& r) { return String(r.bytes()); }

// The enumerator's number goes into the stored bytes, so renumbering CIMDataType::Type would
// change the meaning of data already written.
void writeDataType(ByteWriter& w, const CIMDataType& t) {
  w.byte(static_cast<std::uint8_t>(t.getType()));
  w.byte(t.isArrayType() ? 1 : 0);
}

CIMDataType readDataType(ByteReader& r) {
  std::uint8_t code = r.byte();
  // Checked before the cast, so that a code outside the enumeration is reported as damage instead
  // of becoming a CIMDataType.
  if (code >= CIMDataType::MAXDATATYPE) {
    throw RepositoryException("stored data is damaged: unknown type code " + std::to_string(code));
  }
  return CIMDataType(static_cast<CIMDataType::Type>(code), r.byte() != 0);
}

// Layout: type code, flag byte, an element count for arrays, then the elements. A null value is
// the NULLTYPE code alone, with no flag byte, and readValue returns at the same point. An empty
// array is different from null: its type code, flag 1 and count 0.
void writeValue(ByteWriter& w, const CIMValue& v) {
  if (v.isNull()) {
    w.byte(CIMDataType::NULLTYPE);
    return;
  }
  w.byte(static_cast<std::uint8_t>(v.getType()));
  if (v.isUntypedNumeric()) {
    w.byte(kUntypedFlag);
    writeString(w, v.toString());
    return;
  }
  w.byte(v.isArray() ? kArrayFlag : 0);
  if (v.isArray()) w.varint(v.getArraySize());
  // The branch is chosen at compile time from the element type, and readElement has to mirror each
  // one. The static_assert in the last branch makes an element type nobody handled fail to
  // compile.
  forEachElement(v, [&](const auto& x) {
    using T = std::decay_t<decltype(x)>;
    if constexpr (std::is_integral_v<T>) {
      // The width is that of the element type, for example 8 bytes for a UInt64. Signed values are
      // sign-extended by the cast to 64 bits, and readElement narrows them back to T.
      w.fixed(static_cast<std::uint64_t>(x), sizeof(T));
    } else if constexpr (std::is_same_v<T, Bool>) {
      w.byte(x ? 1 : 0);
    } else if constexpr (std::is_same_v<T, Real32> || std::is_same_v<T, Real64>) {
      std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t> bits;
      static_assert(sizeof bits == sizeof x);
      // Copying the bits avoids any conversion through text or rounding, so negative zero and NaN
      // keep their bit patterns. A Real32 of 1.0 is passed on as 0x3F800000.
      std::memcpy(&bits, &x, sizeof bits);
      w.fixed(bits, sizeof bits);
    } else if constexpr (std::is_same_v<T, Char16>) {
      w.fixed(x.getValue(), 2);
    } else if constexpr (std::is_same_v<T, String>) {
      writeString(w, x);
    } else if constexpr (std::is_same_v<T, CIMDateTime>) {
      writeString(w, x.toString());
    } else if constexpr (std::is_same_v<T, CIMObjectPath>) {
      writePath(w, x);
    } else {
      static_assert(std::is_same_v<T, CIMInstance>);
      writeInstance(w, x);
    }
  });
}

// Reads one element without a type check of its own: T has to be the type that readValue derived
// from the stored code.
template <class T>
T readElement(ByteReader& r) {
  if constexpr (std::is_integral_v<T>) {
    return static_cast<T>(r.fixed(sizeof(T)));
  } else if constexpr (std::is_same_v<T, Bool>) {
    return Bool(r.byte() != 0);
  } else if constexpr (std::is_same_v<T, Real32> || std::is_same_v<T, Real64>) {
    auto bits = static_cast<std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>(
        r.fixed(sizeof(T)));
    T x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
  } else if constexpr (std::is_same_v<T, Char16>) {
    return Char16(static_cast<UInt16>(r.fixed(2)));
  } else if constexpr (std::is_same_v<T, String>) {
    return readString(r);
  } else if constexpr (std::is_same_v<T, CIMDateTime>) {
    return CIMDateTime(readString(r));
  } else if constexpr (std::is_same_v<T, CIMObjectPath>) {
    return readPath(r);
  } else {
    static_assert(std::is_same_v<T, CIMInstance>);
    return readInstance(r);
  }
}

// The count is taken once, before the first element, since the elements follow it directly in the
// bytes.
template <class T>
CIMValue readValueOf(ByteReader& r, bool isArray) {
  if (!isArray) return CIMValue(readElement<T>(r));
  Array<T> items;
  for (std::size_t n = r.count(); n > 0; --n) items.push_back(readElement<T>(r));
  return CIMValue(items);
}

CIMValue readValue(ByteReader& r) {
  std::uint8_t code = r.byte();
  if (code == CIMDataType::NULLTYPE) return CIMValue(CIMNULL);
  std::uint8_t flags = r.byte();
  // Tested before the type switch because an untyped numeric is followed by its text, whatever
  // type code precedes it.
  if (flags & kUntypedFlag) return CIMValue::untypedNumeric(readString(r));
  const bool isArray = (flags & kArrayFlag) != 0;
  switch (code) {
    case CIMDataType::UINT8:
      return readValueOf<UInt8>(r, isArray);
    case CIMDataType::SINT8:
      return readValueOf<Int8>(r, isArray);
    case CIMDataType::UINT16:
      return readValueOf<UInt16>(r, isArray);
    case CIMDataType::SINT16:
      return readValueOf<Int16>(r, isArray);
    case CIMDataType::UINT32:
      return readValueOf<UInt32>(r, isArray);
    case CIMDataType::SINT32:
      return readValueOf<Int32>(r, isArray);
    case CIMDataType::UINT64:
      return readValueOf<UInt64>(r, isArray);
    case CIMDataType::SINT64:
      return readValueOf<Int64>(r, isArray);
    case CIMDataType::STRING:
      return readValueOf<String>(r, isArray);
    case CIMDataType::BOOLEAN:
      return readValueOf<Bool>(r, isArray);
    case CIMDataType::REAL32:
      return readValueOf<Real32>(r, isArray);
    case CIMDataType::REAL64:
      return readValueOf<Real64>(r, isArray);
    case CIMDataType::DATETIME:
      return readValueOf<CIMDateTime>(r, isArray);
    case CIMDataType::CHAR16:
      return readValueOf<Char16>(r, isArray);
    case CIMDataType::REFERENCE:
      return readValueOf<CIMObjectPath>(r, isArray);
    case CIMDataType::EMBEDDEDINSTANCE:
      return readValueOf<CIMInstance>(r, isArray);
    default:
      // Also reached by a code that readDataType would accept but for which no value encoding
      // exists here.
      throw RepositoryException("stored data is damaged: unknown value type " +
                                std::to_string(code));
  }
}

// The declared type is stored beside the value because a null value records just NULLTYPE and
// would otherwise lose it.
void writeProperty(ByteWriter& w, const CIMProperty& p) {
  writeString(w, p.getName().toString());
  writeDataType(w, p.getDataType());
  writeValue(w, p.getValue());
}

CIMProperty readProperty(ByteReader& r) {
  String name = readString(r);
  // Read in a statement of its own, ahead of the value, to follow the stored order.
  const CIMDataType type = readDataType(r);
  CIMProperty property(CIMName(std::move(name)), readValue(r));
  // Applied after construction, so a property whose value is null still gets back its declared
  // type and array-ness.
  property.setDataType(type);
  return property;
}

void writeProperties(ByteWriter& w, const CIMPropertyArray& properties) {
  w.varint(properties.size());
  for (const CIMProperty& p : properties) writeProperty(w, p);
}

CIMPropertyArray readProperties(ByteReader& r) {
  CIMPropertyArray properties;
  const std::size_t count = r.count();
  properties.reserve(count);
  for (std::size_t n = count; n > 0; --n) properties.push_back(readProperty(r));
  return properties;
}

// A leading 0 or 1 tells a null path from one whose fields follow, so a null path costs one byte
// inside an instance.
void writePath(ByteWriter& w, const CIMObjectPath& path) {
  if (path.isNull()) {
    w.byte(0);
    return;
  }
  w.byte(1);
  writeString(w, path.getHost());
  writeString(w, path.getNameSpace());
  writeString(w, path.getClassName());
  writeProperties(w, path.getKeys());
}

CIMObjectPath readPath(ByteReader& r) {
  if (r.byte() == 0) return CIMObjectPath(CIMNULL);
  // Named locals fix the reading order. C++ leaves the evaluation order of function arguments
  // unspecified, so two reads in one call could swap fields.
  String host = readString(r);
  String ns = readString(r);
  String className = readString(r);
  CIMObjectPath path(className, readProperties(r));
  path.setNameSpace(ns);
  path.setHost(host);
  return path;
}

// The path goes last and may be null; it is stored in full, with its own key properties, apart
// from the instance's property list.
void writeInstance(ByteWriter& w, const CIMInstance& instance) {
  writeString(w, instance.getClassName());
  writeProperties(w, instance.getProperties());
  writePath(w, instance.getPath());
}

CIMInstance readInstance(ByteReader& r) {
  CIMInstance instance(readString(r));
  instance.setProperties(readProperties(r));
  instance.setPath(readPath(r));
  return instance;
}

// A qualifier is stored as its name and value alone.
void writeQualifiers(ByteWriter& w, const CIMQualifierArray& qualifiers) {
  w.varint(qualifiers.size());
  for (const CIMQualifier& q : qualifiers) {
    writeString(w, q.getName().toString());
    writeValue(w, q.getValue());
  }
}

// Target is a CIMClass or a CIMPropertyDecl; both take qualifiers through addQualifier, in stored
// order.
template <class Target>
void readQualifiers(ByteReader& r, Target& target) {
  for (std::size_t n = r.count(); n > 0; --n) {
    String name = readString(r);
    target.addQualifier(CIMQualifier(name, readValue(r)));
  }
}

// Class qualifiers come before the property count, and each property ends with its own qualifier
// list. Both lists carry a count, which is how readClass knows where one stops and the next field
// begins.
void writeClass(ByteWriter& w, const CIMClass& cls) {
  writeString(w, cls.getName().toString());
  writeString(w, cls.getSuperClass().toString());
  writeQualifiers(w, cls.getQualifiers());
  w.varint(cls.getProperties().size());
  for (const CIMPropertyDecl& p : cls.getProperties()) {
    writeString(w, p.getName().toString());
    writeDataType(w, p.getDataType());
    writeString(w, p.getReferenceClass().toString());
    writeValue(w, p.getDefaultValue());
    writeQualifiers(w, p.getQualifiers());
  }
}

CIMClass readClass(ByteReader& r) {
  // The name needs its own statement, as the superclass is read inside the constructor call below.
  String name = readString(r);
  CIMClass cls(name, readString(r));
  readQualifiers(r, cls);
  for (std::size_t n = r.count(); n > 0; --n) {
    String propertyName = readString(r);
    CIMPropertyDecl p(propertyName, readDataType(r));
    p.setReferenceClass(readString(r));
    p.setDefaultValue(readValue(r));
    readQualifiers(r, p);
    cls.addProperty(p);
  }
  return cls;
}

// Puts the version byte in front of whatever `write` produces. A null path given to encodePath
// thus becomes the version byte followed by a 0.
template <class WriteFn>
std::string encode(WriteFn write) {
  ByteWriter w;
  w.byte(kStoredEncodingVersion);
  write(w);
  return w.result();
}

// Runs `read` over the whole of `bytes`; `what` names the kind of object in error messages. The
// version must match exactly, since the layout after it cannot be interpreted otherwise.
template <class ReadFn>
auto decode(std::string_view bytes, const char* what, ReadFn read) {
  try {
    ByteReader r(bytes);
    std::uint8_t version = r.byte();
    if (version != kStoredEncodingVersion) {
      throw RepositoryException(std::string("stored ") + what + " has unknown encoding version " +
                                std::to_string(version));
    }
    auto object = read(r);
    // Bytes left over mean the reader and the data disagree about the layout, even though every
    // field was readable.
    if (!r.atEnd()) throw RepositoryException("stored data is damaged: trailing bytes");
    return object;
  } catch (const RepositoryException&) {
    // Rethrown as it is, so that the handler below does not wrap a message that already describes
    // the damage.
    throw;
  } catch (const Exception& e) {
    // Other library exceptions, such as one raised while rebuilding a value from its text, reach
    // callers as a RepositoryException too.
    throw RepositoryException(std::string("stored ") + what + " is damaged: " + e.what());
  }
}

}  // namespace

std::string encodeInstance(const CIMInstance& instance) {
  return encode([&](ByteWriter& w) { writeInstance(w, instance); });
}

std::string encodePath(const CIMObjectPath& path) {
  return encode([&](ByteWriter& w) { writePath(w, path); });
}

std::string encodeClass(const CIMClass& cls) {
  return encode([&](ByteWriter& w) { writeClass(w, cls); });
}

CIMInstance decodeInstance(std::string_view bytes) {
  return decode(bytes, "instance", [](ByteReader& r) { return readInstance(r); });
}

CIMObjectPath decodePath(std::string_view bytes) {
  return decode(bytes, "path", [](ByteReader& r) { return readPath(r); });
}

CIMClass decodeClass(std::string_view bytes) {
  return decode(bytes, "class declaration", [](ByteReader& r) { return readClass(r); });
}

}  // namespace embedded
}  // namespace cim
