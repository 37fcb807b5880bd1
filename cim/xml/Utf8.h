#ifndef VELA_CIM_XML_UTF8_H
#define VELA_CIM_XML_UTF8_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "vela/cim/Utf8.h"

namespace cim {
namespace xml {

// Appends the UTF-8 form of `codePoint`; a surrogate (a UCS-2 unit on its
// own) as its three bytes. Requires: codePoint <= 0x10FFFF.
void appendUtf8(std::string& out, std::uint32_t codePoint);

// The public decoder (vela/cim/Utf8.h), under the codec's name.
using cim::decodeUtf8;

// The code point of `text` when it is exactly one well-formed UTF-8 character;
// otherwise false.
bool decodeSingleUtf8(std::string_view text, std::uint32_t& codePoint);

}  // namespace xml
}  // namespace cim

#endif
