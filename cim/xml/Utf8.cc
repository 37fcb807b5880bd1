/*
 * Converts between code points and UTF-8 bytes, one character at a time. decodeUtf8 reads the
 * character at the front of a text and reports its length, with 0 meaning empty or ill-formed;
 * decodeSingleUtf8 builds on it and also demands that nothing follows.
 */
#include "xml/Utf8.h"

namespace cim {
namespace xml {

void appendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // U+20AC, for example, becomes E2 82 AC: the top four bits, then two groups of six.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace xml

std::size_t decodeUtf8(std::string_view text, std::uint32_t& codePoint) {
  if (text.empty()) return 0;
  const unsigned char lead = static_cast<unsigned char>(text[0]);
  std::size_t length;
  std::uint32_t cp;
  std::uint32_t minimum;
  if (lead < 0x80) {
    length = 1, cp = lead, minimum = 0;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, cp = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, cp = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, cp = lead & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is refused before its missing bytes are read.
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
  // The minimum rejects overlong forms: C0 80 decodes to 0, below 0x80. F4 90 80 80 gives 0x110000
  // and fails the upper bound.
  if (cp < minimum || cp > 0x10FFFF || surrogate) return 0;
  codePoint = cp;
  return length;
}

namespace xml {

bool decodeSingleUtf8(std::string_view text, std::uint32_t& codePoint) {
  std::uint32_t cp = 0;
  const std::size_t length = decodeUtf8(text, cp);
  if (length == 0 || length != text.size()) return false;
  codePoint = cp;
  return true;
}

}  // namespace xml
}  // namespace cim
