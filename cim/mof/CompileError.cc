/*
 * Makes input text fit for an error message by quoting it, escaping control bytes and cutting it
 * short.
 */
#include "CompileError.h"

#include <cstdio>

namespace cim {
namespace mof {

namespace {
// Counted in input bytes before escaping, so 40 control bytes still become 160 characters.
constexpr std::size_t kQuotedBytes = 40;
}

std::string quoteForMessage(const std::string& text) {
  std::string out = "'";
  for (std::size_t i = 0; i < text.size() && i < kQuotedBytes; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  if (text.size() > kQuotedBytes) out += "...";
  return out + "'";
}

}  // namespace mof
}  // namespace cim
