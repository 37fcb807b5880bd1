/*
 * Writes CIMValues as CIM-XML, either with their enclosing elements or as bare character data.
 * Both entry points switch on the runtime type to choose a template instance, which fetches the
 * value in its C++ type. The writeText overloads then produce the characters, and writeOne puts
 * the element around them. An embedded instance goes back through writeInstance with a writer of
 * its own, so values and instances can nest.
 */
#include "xml/ValueEncoder.h"

#include <string>
#include <type_traits>

#include "vela/cim/CIMInstance.h"
#include "vela/cim/CIMObjectPath.h"
#include "types/ValueAccess.h"
#include "xml/CIMXMLCodec.h"
#include "xml/InstanceEncoder.h"
#include "xml/NumberText.h"
#include "xml/PathEncoder.h"
#include "xml/Utf8.h"

namespace cim {
namespace xml {

namespace {

void writeText(XmlWriter& w, Bool v) { w.raw(v ? "TRUE" : "FALSE"); }

// Restricted to integral types, so that the other value types go to overloads of their own.
template <class Integer, std::enable_if_t<std::is_integral_v<Integer>, int> = 0>
void writeText(XmlWriter& w, Integer v) {
  std::string digits;
  // Widening according to signedness lets two appendInteger calls serve all the integer widths,
  // and keeps a sint8 of -1 from turning into a large unsigned number.
  if constexpr (std::is_signed_v<Integer>) {
    appendInteger(digits, static_cast<std::int64_t>(v));
  } else {
    appendInteger(digits, static_cast<std::uint64_t>(v));
  }
  w.raw(digits);
}

// Kept apart from Real64 so that the float is not widened first: 0.1f needs only "0.1" to read
// back exactly, but as a double it would need 0.10000000149011612.
void writeText(XmlWriter& w, Real32 v) {
  std::string digits;
  appendReal(digits, v);
  w.raw(digits);
}

void writeText(XmlWriter& w, Real64 v) {
  std::string digits;
  appendReal(digits, v);
  w.raw(digits);
}

void writeText(XmlWriter& w, Char16 v) {
  const std::uint32_t cp = v.getValue();
  // appendUtf8 would encode a surrogate as three bytes, which is not valid UTF-8, so it has to be
  // stopped here.
  if (cp >= 0xD800 && cp <= 0xDFFF) {
    throw CIMXMLEncodeException("the char16 value " + std::to_string(cp) +
                                " is a UTF-16 surrogate, not a character");
  }
  std::string utf8;
  appendUtf8(utf8, cp);
  // Goes through text and not raw, because the character may be markup such as '<'.
  w.text(utf8);
}

void writeText(XmlWriter& w, const String& v) { w.text(v.toStdString()); }

void writeText(XmlWriter& w, const CIMDateTime& v) { w.raw(v.toString().toStdString()); }

// An embedded instance travels as the text of its INSTANCE element.
void writeText(XmlWriter& w, const CIMInstance& v) {
  // The instance is completed in a separate writer, then added as text, so its "<INSTANCE" arrives
  // as "&lt;INSTANCE". Each further level of nesting is escaped once more.
  XmlWriter inner(512);
  writeInstance(inner, v);
  w.text(inner.finish());
}

template <class T>
void writeOne(XmlWriter& w, const T& v) {
  w.start("VALUE");
  writeText(w, v);
  w.close("VALUE");
}

// As a non-template it is preferred over the template above for object paths, which therefore get
// no VALUE element around them.
void writeOne(XmlWriter& w, const CIMObjectPath& v) { writeValueReference(w, v); }

template <class T>
void writeElements(XmlWriter& w, const CIMValue& value) {
  if (!value.isArray()) {
    // Strings and references are read through ValueAccess, while the other types are fetched into
    // a local with get.
    if constexpr (std::is_same_v<T, String>) {
      writeOne(w, detail::ValueAccess::string(value));
    } else if constexpr (std::is_same_v<T, CIMObjectPath>) {
      writeOne(w, detail::ValueAccess::reference(value));
    } else {
      T v;
      value.get(v);
      writeOne(w, v);
    }
    return;
  }
  Array<T> elements;
  value.get(elements);
  // References need a different wrapper for arrays. An empty array still writes its wrapper, with
  // nothing inside.
  const char* wrapper = std::is_same_v<T, CIMObjectPath> ? "VALUE.REFARRAY" : "VALUE.ARRAY";
  w.start(wrapper);
  for (const T& v : elements) writeOne(w, v);
  w.close(wrapper);
}

// Like the scalar half of writeElements, but without an element around the text. It does not test
// isArray, so the caller must pass a scalar.
template <class T>
void writeScalar(XmlWriter& w, const CIMValue& value) {
  if constexpr (std::is_same_v<T, String>) {
    writeText(w, detail::ValueAccess::string(value));
  } else {
    T v;
    value.get(v);
    writeText(w, v);
  }
}

}  // namespace

// Scalars and arrays of a type share one case, because writeElements tells them apart.
void writeValue(XmlWriter& w, const CIMValue& value) {
  switch (value.getType()) {
    case CIMDataType::BOOLEAN:
      return writeElements<Bool>(w, value);
    case CIMDataType::UINT8:
      return writeElements<UInt8>(w, value);
    case CIMDataType::SINT8:
      return writeElements<Int8>(w, value);
    case CIMDataType::UINT16:
      return writeElements<UInt16>(w, value);
    case CIMDataType::SINT16:
      return writeElements<Int16>(w, value);
    case CIMDataType::UINT32:
      return writeElements<UInt32>(w, value);
    case CIMDataType::SINT32:
      return writeElements<Int32>(w, value);
    case CIMDataType::UINT64:
      return writeElements<UInt64>(w, value);
    case CIMDataType::SINT64:
      return writeElements<Int64>(w, value);
    case CIMDataType::REAL32:
      return writeElements<Real32>(w, value);
    case CIMDataType::REAL64:
      return writeElements<Real64>(w, value);
    case CIMDataType::CHAR16:
      return writeElements<Char16>(w, value);
    case CIMDataType::STRING:
      return writeElements<String>(w, value);
    case CIMDataType::DATETIME:
      return writeElements<CIMDateTime>(w, value);
    case CIMDataType::REFERENCE:
      return writeElements<CIMObjectPath>(w, value);
    case CIMDataType::EMBEDDEDINSTANCE:
      return writeElements<CIMInstance>(w, value);
    default:
      throw CIMXMLEncodeException("a value of type " +
                                  CIMDataType::typeName(value.getType()).toStdString() +
                                  " has no CIM-XML form");
  }
}

void writeScalarText(XmlWriter& w, const CIMValue& scalar) {
  switch (scalar.getType()) {
    case CIMDataType::BOOLEAN:
      return writeScalar<Bool>(w, scalar);
    case CIMDataType::UINT8:
      return writeScalar<UInt8>(w, scalar);
    case CIMDataType::SINT8:
      return writeScalar<Int8>(w, scalar);
    case CIMDataType::UINT16:
      return writeScalar<UInt16>(w, scalar);
    case CIMDataType::SINT16:
      return writeScalar<Int16>(w, scalar);
    case CIMDataType::UINT32:
      return writeScalar<UInt32>(w, scalar);
    case CIMDataType::SINT32:
      return writeScalar<Int32>(w, scalar);
    case CIMDataType::UINT64:
      return writeScalar<UInt64>(w, scalar);
    case CIMDataType::SINT64:
      return writeScalar<Int64>(w, scalar);
    case CIMDataType::REAL32:
      return writeScalar<Real32>(w, scalar);
    case CIMDataType::REAL64:
      return writeScalar<Real64>(w, scalar);
    case CIMDataType::CHAR16:
      return writeScalar<Char16>(w, scalar);
    case CIMDataType::STRING:
      return writeScalar<String>(w, scalar);
    case CIMDataType::DATETIME:
      return writeScalar<CIMDateTime>(w, scalar);
    // References and embedded instances also end here, although writeValue accepts them, because
    // their form is more than plain character data.
    default:
      throw CIMXMLEncodeException("a " + CIMDataType::typeName(scalar.getType()).toStdString() +
                                  " value has no text form");
  }
}

}  // namespace xml
}  // namespace cim
