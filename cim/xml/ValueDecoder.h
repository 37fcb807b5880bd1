#ifndef VELA_CIM_XML_VALUE_DECODER_H
#define VELA_CIM_XML_VALUE_DECODER_H

#include <pugixml.hpp>
#include <string_view>

#include "vela/cim/CIMDataType.h"
#include "vela/cim/CIMValue.h"
#include "xml/DecodeContext.h"

namespace cim {
namespace xml {

// The type a TYPE attribute names: one of the fourteen types with a text
// form (uint8 ... char16, datetime), in any case. Fails, at `node`, for any
// other name.
CIMDataType::Type decodeTypeName(pugi::xml_node node, std::string_view name,
                                 const DecodeContext& ctx);

// The value of `type` written as `text`. Strings keep every character;
// numbers, booleans (TRUE / FALSE in any case) and datetimes may be
// surrounded by XML whitespace. Fails, at `node`, for text that is not a
// value of `type` or lies outside its range. Requires: `type` is one that
// decodeTypeName returns.
CIMValue decodeScalar(pugi::xml_node node, CIMDataType::Type type, std::string_view text,
                      const DecodeContext& ctx);

// decodeScalar, shared through `shared` (the cache entry of the property or
// key name the value is decoded for; may be null): the value last decoded
// under that name when it was read from the same text as the same type, and
// else a new one that the entry remembers when `text` is that of `node`
// itself (no child nodes), and so lies in the document.
CIMValue decodeSharedScalar(NameCache::Entry* shared, pugi::xml_node node, CIMDataType::Type type,
                            std::string_view text, const DecodeContext& ctx);

// How the text of a VALUE holding an embedded object is read.
enum class Embedding { kNone, kInstance, kObject };

// A <VALUE> of `type`; with kInstance its text is an INSTANCE element, with
// kObject an INSTANCE element makes an embedded instance and anything else
// (a CLASS, which has no value type here) stays a string. A scalar is
// shared through `shared` as decodeSharedScalar does.
CIMValue decodeValue(pugi::xml_node value, CIMDataType::Type type, Embedding embedding,
                     const DecodeContext& ctx, NameCache::Entry* shared = nullptr);
// A <VALUE.ARRAY> of <VALUE>s of `type` (read as decodeValue does).
// Fails on VALUE.NULL elements, which an Array cannot hold.
CIMValue decodeValueArray(pugi::xml_node valueArray, CIMDataType::Type type, Embedding embedding,
                          const DecodeContext& ctx);

}  // namespace xml
}  // namespace cim

#endif
