/*
 * Converts integers and reals to and from decimal text with std::to_chars and std::from_chars, so
 * the text does not depend on the locale. Integer reading first checks the shape, then converts at
 * 64 bits, and only then applies the caller's bounds. Reals have no separate shape check: the
 * conversion itself decides what is well formed.
 */
#include "xml/NumberText.h"

#include <charconv>
#include <system_error>

namespace cim {
namespace xml {

namespace {

template <class T>
void appendWithToChars(std::string& out, T value) {
  // 64 bytes hold any 64-bit integer (20 characters at most) and any shortest double, such as
  // "-1.7976931348623157e+308" (24), so r.ec needs no test.
  char buffer[64];
  const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, r.ptr);
}

// std::from_chars over the whole of `text`, accepting a leading '+'.
template <class T, class... Format>
NumberStatus fromWholeText(std::string_view text, T& out, Format... format) {
  // std::from_chars takes a '-' but no '+'. Once the plus is dropped, "+-5" would read as -5,
  // hence the second test.
  if (!text.empty() && text[0] == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text[0] == '-') return NumberStatus::kMalformed;
  }
  if (text.empty()) return NumberStatus::kMalformed;
  const char* end = text.data() + text.size();
  const std::from_chars_result r = std::from_chars(text.data(), end, out, format...);
  // The end comes before the error code: on overflow from_chars still consumes the whole number,
  // so for a double "1e999" is out of range but "1e999x" is malformed.
  if (r.ptr != end) return NumberStatus::kMalformed;
  if (r.ec == std::errc::result_out_of_range) return NumberStatus::kOutOfRange;
  if (r.ec != std::errc()) return NumberStatus::kMalformed;
  return NumberStatus::kOk;
}

}  // namespace

bool isIntegerText(std::string_view text) {
  // An empty text and a lone sign both leave i at the end, so neither counts as an integer.
  std::size_t i = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
  if (i == text.size()) return false;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

void appendInteger(std::string& out, std::int64_t value) { appendWithToChars(out, value); }
void appendInteger(std::string& out, std::uint64_t value) { appendWithToChars(out, value); }
void appendReal(std::string& out, float value) { appendWithToChars(out, value); }
void appendReal(std::string& out, double value) { appendWithToChars(out, value); }

NumberStatus parseSigned(std::string_view text, std::int64_t min, std::int64_t max,
                         std::int64_t& out) {
  if (!isIntegerText(text)) return NumberStatus::kMalformed;
  std::int64_t v = 0;
  const NumberStatus s = fromWholeText(text, v);
  if (s != NumberStatus::kOk) return s;
  // With bounds -128 and 127, "200" converts and is refused here; thirty digits already fail in
  // the conversion, with the same status.
  if (v < min || v > max) return NumberStatus::kOutOfRange;
  out = v;
  return NumberStatus::kOk;
}

NumberStatus parseUnsigned(std::string_view text, std::uint64_t max, std::uint64_t& out) {
  if (!isIntegerText(text)) return NumberStatus::kMalformed;
  // from_chars reads no minus into an unsigned type. "-0" is therefore accepted here as 0, while
  // "-5" is well formed but out of range.
  if (text[0] == '-') {
    for (std::size_t i = 1; i < text.size(); ++i) {
      if (text[i] != '0') return NumberStatus::kOutOfRange;
    }
    out = 0;
    return NumberStatus::kOk;
  }
  std::uint64_t v = 0;
  const NumberStatus s = fromWholeText(text, v);
  if (s != NumberStatus::kOk) return s;
  if (v > max) return NumberStatus::kOutOfRange;
  out = v;
  return NumberStatus::kOk;
}

NumberStatus parseReal(std::string_view text, float& out) {
  return fromWholeText(text, out, std::chars_format::general);
}

NumberStatus parseReal(std::string_view text, double& out) {
  return fromWholeText(text, out, std::chars_format::general);
}

}  // namespace xml
}  // namespace cim
