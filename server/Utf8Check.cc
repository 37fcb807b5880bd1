#include "Utf8Check.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "xml/Utf8.h"

namespace vela {
namespace server {

namespace {

// True when the 8 bytes at `p` are all in [0x20, 0x7F]: the common run of
// markup and ASCII text, checked a word at a time. A byte below 0x20 sets
// its high bit once 0x20 is taken off (whatever it borrows from the next
// only makes the test fail, and the bytes are then looked at one by one).
bool plainAscii(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  constexpr std::uint64_t kSpace = 0x2020202020202020ull;
  // A byte below 0x20 borrows through its high bit when 0x20 is taken off.
  return ((word | (word - kSpace)) & kHigh) == 0;
}

}  // namespace

std::size_t firstByteNotXmlUtf8(const std::string& text) {
  const std::string_view all(text);
  for (std::size_t i = 0; i < all.size();) {
    if (i + 8 <= all.size() && plainAscii(all.data() + i)) {
      i += 8;
      continue;
    }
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
