#include "Utf8Check.h"

#include <cstdint>
#include <string_view>

#include "xml/Utf8.h"

namespace vela {
namespace server {

std::size_t firstByteNotXmlUtf8(const std::string& text) {
  const std::string_view all(text);
  for (std::size_t i = 0; i < all.size();) {
    const unsigned char lead = static_cast<unsigned char>(all[i]);
    if (lead < 0x80) {
      if (lead < 0x20 && lead != '\t' && lead != '\n' && lead != '\r') return i;
      ++i;
      continue;
    }
    std::uint32_t codePoint = 0;
    const std::size_t length = cim::xml::decodeUtf8(all.substr(i), codePoint);
    if (length == 0) return i;
    i += length;
  }
  return std::string::npos;
}

}  // namespace server
}  // namespace vela
