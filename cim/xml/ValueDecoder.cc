/*
 * Turns the text of VALUE and VALUE.ARRAY elements into typed CIMValues. A type name is first
 * resolved to a CIMDataType; withCppType then maps that runtime type to a C++ type, and
 * ScalarReader parses the text as it. Single values may be reused through a NameCache entry, while
 * array elements are always read afresh. Text marked as an embedded object leaves this path and
 * goes to the instance decoder, which makes the decoding of instances and values mutually
 * dependent.
 */
#include "xml/ValueDecoder.h"

#include <limits>
#include <string>
#include <type_traits>

#include "vela/cim/CIMInstance.h"
#include "vela/cim/CIMObjectPath.h"
#include "vela/cim/Exception.h"
#include "xml/InstanceDecoder.h"
#include "xml/Limits.h"
#include "xml/NumberText.h"
#include "xml/Utf8.h"

namespace cim {
namespace xml {

namespace {

// Reads one element of a CIM type from its text; `Cpp` is the C++ type that
// makes that CIM type.
struct ScalarReader {
  pugi::xml_node node;
  CIMDataType::Type type;
  const DecodeContext& ctx;

  // Declared noreturn so that branches of read that end in a rejection need no return value.
  [[noreturn]] void reject(std::string_view text, const char* why) const {
    ctx.fail(node,
             CIMDataType::typeName(type).toStdString() + " value " + quoted(text) + " " + why);
  }

  // Returns only for a status that is neither malformed nor out of range, so callers may use the
  // parsed number right after it.
  void check(NumberStatus s, std::string_view text) const {
    if (s == NumberStatus::kMalformed) reject(text, "is not a number");
    if (s == NumberStatus::kOutOfRange) reject(text, "is out of range");
  }

  template <class Cpp>
  Cpp read(std::string_view raw) const {
    if constexpr (std::is_same_v<Cpp, String>) {
      return String(raw.data(), raw.size());
    } else if constexpr (std::is_same_v<Cpp, Char16>) {
      std::uint32_t cp = 0;
      // Blanks are not trimmed for char16, because a single space is itself a valid value.
      if (!decodeSingleUtf8(raw, cp)) reject(raw, "is not exactly one UTF-8 character");
      // A character such as U+1F600 is well formed but would need two 16-bit units, and the cast
      // below would cut it short.
      if (cp > 0xFFFF) reject(raw, "lies outside the 16-bit range of char16");
      return Char16(static_cast<UInt16>(cp));
    } else {
      // The types from here on ignore surrounding blanks. Error messages still quote the raw text,
      // as the server sent it.
      const std::string_view text = DecodeContext::trimBlank(raw);
      if constexpr (std::is_same_v<Cpp, Bool>) {
        const String s(text.data(), text.size());
        if (s.equalsIgnoreCase("TRUE")) return Bool(true);
        if (s.equalsIgnoreCase("FALSE")) return Bool(false);
        reject(raw, "is neither TRUE nor FALSE");
      } else if constexpr (std::is_floating_point_v<Cpp>) {
        Cpp v = 0;
        check(parseReal(text, v), raw);
        return v;
      } else if constexpr (std::is_same_v<Cpp, CIMDateTime>) {
        try {
          return CIMDateTime(String(text.data(), text.size()));
        } catch (const DateTimeException& e) {
          // The exception repeats the text; keep only its reason.
          const std::string detail = e.what();
          // The last ": " is taken as the start of the reason, so "x: y: too short" yields "too
          // short". Without one the whole message is kept.
          const std::size_t colon = detail.rfind(": ");
          reject(raw, ("is not a CIM datetime (" +
                       (colon == std::string::npos ? detail : detail.substr(colon + 2)) + ")")
                          .c_str());
        }
      } else if constexpr (std::is_signed_v<Cpp>) {
        // Parsed in 64 bits against the limits of Cpp, so the narrowing cast cannot change the
        // value: 128 for a sint8 is out of range, not -128.
        std::int64_t v = 0;
        check(
            parseSigned(text, std::numeric_limits<Cpp>::min(), std::numeric_limits<Cpp>::max(), v),
            raw);
        return static_cast<Cpp>(v);
      } else {
        std::uint64_t v = 0;
        check(parseUnsigned(text, std::numeric_limits<Cpp>::max(), v), raw);
        return static_cast<Cpp>(v);
      }
    }
  }
};

// Calls f(Cpp{}) with the C++ type that makes `type`.
template <class F>
auto withCppType(CIMDataType::Type type, F&& f) {
  // The argument passed to f carries only its type, and its value is not meant to be read. The
  // return type is deduced, so f must return the same type for each case. STRING has no case and
  // takes the default.
  switch (type) {
    case CIMDataType::UINT8:
      return f(UInt8{});
    case CIMDataType::SINT8:
      return f(Int8{});
    case CIMDataType::UINT16:
      return f(UInt16{});
    case CIMDataType::SINT16:
      return f(Int16{});
    case CIMDataType::UINT32:
      return f(UInt32{});
    case CIMDataType::SINT32:
      return f(Int32{});
    case CIMDataType::UINT64:
      return f(UInt64{});
    case CIMDataType::SINT64:
      return f(Int64{});
    case CIMDataType::REAL32:
      return f(Real32{});
    case CIMDataType::REAL64:
      return f(Real64{});
    case CIMDataType::BOOLEAN:
      return f(Bool{});
    case CIMDataType::CHAR16:
      return f(Char16{});
    case CIMDataType::DATETIME:
      return f(CIMDateTime{});
    default:
      return f(String{});
  }
}

// An embedded object written as INSTANCE text (kObject): its first markup
// after blanks and an optional XML declaration is "<INSTANCE".
bool looksLikeInstance(std::string_view text) {
  std::size_t i = text.find_first_not_of(" \t\r\n");
  if (i != std::string_view::npos && text.compare(i, 5, "<?xml") == 0) {
    // An XML declaration that is never closed leaves i at npos, and the text then does not count
    // as an instance.
    const std::size_t end = text.find("?>", i);
    i = end == std::string_view::npos ? end : text.find_first_not_of(" \t\r\n", end + 2);
  }
  // The npos test must come first, because compare throws when its start lies beyond the end of
  // the text.
  if (i == std::string_view::npos || text.compare(i, 9, "<INSTANCE") != 0) return false;
  // The character after the name must end it, otherwise "<INSTANCENAME" would match too. Text that
  // stops right after "<INSTANCE" gives '\0' and is refused.
  const char next = i + 9 < text.size() ? text[i + 9] : '\0';
  return next == ' ' || next == '>' || next == '/' || next == '\t' || next == '\n' || next == '\r';
}

// With kInstance the text is not inspected, so anything that is not an INSTANCE is left for
// decodeEmbeddedInstance to deal with.
bool isEmbeddedInstance(std::string_view text, Embedding embedding) {
  return embedding == Embedding::kInstance ||
         (embedding == Embedding::kObject && looksLikeInstance(text));
}

}  // namespace

CIMDataType::Type decodeTypeName(pugi::xml_node node, std::string_view name,
                                 const DecodeContext& ctx) {
  // Servers write the names in lower case; that spelling is found without
  // building a String, any other case through CIMDataType::fromName.
  static const struct {
    std::string_view name;
    CIMDataType::Type type;
  } kExact[] = {{"string", CIMDataType::STRING},     {"uint16", CIMDataType::UINT16},
                {"boolean", CIMDataType::BOOLEAN},   {"uint32", CIMDataType::UINT32},
                {"uint8", CIMDataType::UINT8},       {"uint64", CIMDataType::UINT64},
                {"sint8", CIMDataType::SINT8},       {"sint16", CIMDataType::SINT16},
                {"sint32", CIMDataType::SINT32},     {"sint64", CIMDataType::SINT64},
                {"real32", CIMDataType::REAL32},     {"real64", CIMDataType::REAL64},
                {"datetime", CIMDataType::DATETIME}, {"char16", CIMDataType::CHAR16}};
  for (const auto& e : kExact) {
    if (e.name == name) return e.type;
  }
  const CIMDataType::Type type = CIMDataType::fromName(String(name.data(), name.size()));
  // This relies on the order of the enum: types from UINT8 to CHAR16 are accepted, and whatever
  // fromName returns outside that range is treated as unknown.
  if (type < CIMDataType::UINT8 || type > CIMDataType::CHAR16) {
    ctx.fail(node, "unknown TYPE " + quoted(name));
  }
  return type;
}

CIMValue decodeScalar(pugi::xml_node node, CIMDataType::Type type, std::string_view text,
                      const DecodeContext& ctx) {
  const ScalarReader reader{node, type, ctx};
  return withCppType(type, [&](auto tag) {
    using Cpp = decltype(tag);
    return CIMValue(reader.read<Cpp>(text));
  });
}

CIMValue decodeSharedScalar(NameCache::Entry* shared, pugi::xml_node node, CIMDataType::Type type,
                            std::string_view text, const DecodeContext& ctx) {
  if (!shared) return decodeScalar(node, type, text, ctx);
  // The type is compared as well as the text, since "1" as uint8 and "1" as uint16 are different
  // values. Only the latest value is remembered, so texts alternating between two values are
  // decoded each time.
  if (shared->valueType == type && sameBytes(shared->valueText, text)) return shared->value;
  CIMValue value = decodeScalar(node, type, text, ctx);
  // The entry keeps a view, not a copy. When the node has children, the text may have been put
  // together in the caller's scratch string, and the view would outlive it.
  if (!node.first_child()) {
    // Reached only after a successful decode, so a rejected text leaves the entry as it was. The
    // three fields must change together, or a later hit would pair a text with the wrong value.
    shared->valueType = type;
    shared->valueText = text;
    shared->value = value;
  }
  return value;
}

CIMValue decodeValue(pugi::xml_node value, CIMDataType::Type type, Embedding embedding,
                     const DecodeContext& ctx, NameCache::Entry* shared) {
  ctx.expect(value, "VALUE");
  // Declared here because text may point into it, and so it must last until the value has been
  // decoded.
  std::string scratch;
  const std::string_view text = ctx.leafText(value, scratch);
  // Embedded instances bypass the shared entry and are decoded anew each time.
  if (isEmbeddedInstance(text, embedding))
    return CIMValue(decodeEmbeddedInstance(value, text, ctx));
  return decodeSharedScalar(shared, value, type, text, ctx);
}

CIMValue decodeValueArray(pugi::xml_node valueArray, CIMDataType::Type type, Embedding embedding,
                          const DecodeContext& ctx) {
  ctx.expect(valueArray, "VALUE.ARRAY");
  std::string scratch;
  // All elements share one scratch buffer, so f must finish with its text before the next element
  // is read.
  auto eachText = [&](auto&& f) {
    ctx.forEachChildElement(valueArray, [&](pugi::xml_node v) {
      // Tested ahead of expect, so that the failure names the real reason and not just an
      // unexpected element.
      if (named(v, "VALUE.NULL")) {
        ctx.fail(v, "a NULL array element, which this client cannot represent");
      }
      ctx.expect(v, "VALUE");
      f(v, ctx.leafText(v, scratch));
    });
  };
  // The declared type plays no part in this branch; the elements become instances or strings
  // according to their text.
  if (embedding != Embedding::kNone) {
    Array<CIMInstance> instances;
    Array<String> strings;
    eachText([&](pugi::xml_node v, std::string_view text) {
      if (isEmbeddedInstance(text, embedding)) {
        instances.append(decodeEmbeddedInstance(v, text, ctx));
      } else {
        strings.append(String(text.data(), text.size()));
      }
    });
    if (!strings.empty() && !instances.empty()) {
      ctx.fail(valueArray, "an array mixing embedded instances with other objects");
    }
    // An array without elements ends up here with both lists empty and becomes an empty array of
    // instances, under kObject as well.
    return instances.empty() && !strings.empty() ? CIMValue(strings) : CIMValue(instances);
  }
  return withCppType(type, [&](auto tag) {
    using Cpp = decltype(tag);
    Array<Cpp> elements;
    eachText([&](pugi::xml_node v, std::string_view text) {
      // A reader is made for each element so that a failure is reported at the offending VALUE and
      // not at the array.
      const ScalarReader elementReader{v, type, ctx};
      elements.append(elementReader.read<Cpp>(text));
    });
    return CIMValue(elements);
  });
}

}  // namespace xml
}  // namespace cim
