#ifndef VELA_CIM_UTF8_H
#define VELA_CIM_UTF8_H

// The CIM layer's UTF-8 decoder: the rule by which its codec reads text, for
// a front end that checks input before it reaches the CIM layer.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vela/cim/Export.h"

namespace cim {

// Returns the length (1 to 4) of the well-formed UTF-8 character `text`
// starts with, and sets `codePoint` to it; returns 0, leaving `codePoint`
// as it is, when `text` starts with none (empty, a continuation byte, a
// truncated, overlong or surrogate form, or one above U+10FFFF).
VELA_CIM_EXPORT std::size_t decodeUtf8(std::string_view text, std::uint32_t& codePoint);

}  // namespace cim

#endif
