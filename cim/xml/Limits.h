#ifndef VELA_CIM_XML_LIMITS_H
#define VELA_CIM_XML_LIMITS_H

#include <cstddef>
#include <string>
#include <string_view>

#include "xml/CIMXMLCodec.h"

namespace cim {
namespace xml {

// Error messages quote at most this many bytes of an offending name or value,
// so that a huge attribute cannot make a huge message.
constexpr std::size_t kMaxQuotedBytes = 64;

// `text` for an error message: double-quoted and cut to kMaxQuotedBytes.
inline std::string quoted(std::string_view text) {
  if (text.size() <= kMaxQuotedBytes) return "\"" + std::string(text) + "\"";
  return "\"" + std::string(text.substr(0, kMaxQuotedBytes)) + "...\" (" +
         std::to_string(text.size()) + " bytes)";
}

// Checked before anything is parsed, so memory stays bounded by the cap.
// Throws: CIMXMLParseException when `size` exceeds limits.maxBytes.
inline void checkBodySize(std::size_t size, const DecodeLimits& limits) {
  if (size > limits.maxBytes) {
    throw CIMXMLParseException("CIM-XML: the message is " + std::to_string(size) +
                               " bytes, more than the " + std::to_string(limits.maxBytes) +
                               " allowed");
  }
}

}  // namespace xml
}  // namespace cim

#endif
