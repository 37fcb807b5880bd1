#ifndef VELA_CIM_TYPES_TEXT_H
#define VELA_CIM_TYPES_TEXT_H

// Small byte-string operations the CIM layer and its programs share:
// ASCII case folding (CIM names, URL schemes and HTTP header names compare
// ignoring the case of ASCII letters only), hexadecimal digits, trimming,
// joining, and text quoted in messages. Internal: not installed. The UTF-8
// forms are in xml/Utf8.h.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cim {
namespace text {

// Returns: `c` with an ASCII capital letter made small; any other byte as it is.
constexpr char foldAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Returns: `s` with every ASCII capital letter made small.
inline std::string lowerAscii(std::string s) {
  for (char& c : s) c = foldAscii(c);
  return s;
}

// Returns: the value (0 to 15) of the hexadecimal digit `c` (either case);
// -1 for any other byte.
constexpr int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Returns: `s` without the bytes of `blank` at its start and its end.
inline std::string_view trimmed(std::string_view s, std::string_view blank = " \t\r\n") {
  const std::size_t begin = s.find_first_not_of(blank);
  if (begin == std::string_view::npos) return std::string_view();
  return s.substr(begin, s.find_last_not_of(blank) - begin + 1);
}

// Returns: the `parts` in order with `separator` between each two.
inline std::string joined(const std::vector<std::string>& parts,
                          std::string_view separator = ", ") {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  return out;
}

// For messages that quote what a peer sent: at most `limit` bytes of `s`,
// each control byte (below 0x20, and 0x7F) shown as '?'.
inline std::string printable(std::string s, std::size_t limit) {
  if (s.size() > limit) s.resize(limit);
  for (char& c : s) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) c = '?';
  }
  return s;
}

}  // namespace text
}  // namespace cim

#endif
