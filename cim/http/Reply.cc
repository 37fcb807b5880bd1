#include "http/Reply.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "types/Text.h"

namespace cim {
namespace http {

namespace {

// Header lines are read in place: a reply's few lines of no interest cost no
// allocation, those kept one each.

using text::foldAscii;
using text::trimmed;

// Whether `s` is `name` (lower case) but for the case of its ASCII letters.
bool isName(std::string_view s, std::string_view name) {
  if (s.size() != name.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (foldAscii(s[i]) != name[i]) return false;
  }
  return true;
}

// Whether `s` holds `word` (lower case) but for the case of its ASCII letters.
bool holds(std::string_view s, std::string_view word) {
  for (std::size_t at = 0; at + word.size() <= s.size(); ++at) {
    if (isName(s.substr(at, word.size()), word)) return true;
  }
  return false;
}

// For messages: at most 100 bytes, control bytes as "?".
std::string printable(std::string_view s) {
  return text::printable(std::string(s.substr(0, 100)), 100);
}

// The most a declared Content-Length reserves at once: a larger body grows as
// it arrives.
constexpr std::size_t kMostReserved = 16u << 20;

}  // namespace

bool Reply::onHeaderLine(const char* data, std::size_t size) {
  const std::string_view line(data, size);
  if (line.compare(0, 5, "HTTP/") == 0) {
    std::string room = std::move(body);
    *this = Reply();
    body = std::move(room);
    body.clear();
    const std::size_t space = line.find(' ');
    if (space != std::string_view::npos) {
      const std::string_view rest = line.substr(space + 1);
      long code = 0;
      std::size_t digits = 0;
      while (digits < rest.size() && digits < 3 && rest[digits] >= '0' && rest[digits] <= '9') {
        code = code * 10 + (rest[digits] - '0');
        ++digits;
      }
      status = digits == 3 ? code : 0;
      reason = printable(trimmed(rest.substr(digits)));
    }
    return true;
  }
  if (trimmed(line).empty()) {
    // 1xx replies end here too and are followed by the real one; 204 has no
    // body by definition.
    const bool errorWithBody = status > 200 && status != 204;
    if (errorWithBody && !hasLength && !chunked) {
      cutAtHeaders = true;
      return false;
    }
    return true;
  }
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return true;
  const std::string_view name = trimmed(line.substr(0, colon));
  const std::string_view value = trimmed(line.substr(colon + 1));
  if (isName(name, "content-length")) {
    hasLength = true;
    length = 0;
    for (char c : value) {
      if (c < '0' || c > '9' || length > (std::size_t(1) << 40)) {
        length = 0;
        break;
      }
      length = length * 10 + static_cast<std::size_t>(c - '0');
    }
  } else if (isName(name, "transfer-encoding")) {
    chunked = holds(value, "chunked");
  } else if (isName(name, "content-type")) {
    contentType = printable(value);
  } else if (isName(name, "cimerror")) {
    cimError = printable(value);
  } else if (isName(name, "cimstatuscode")) {
    cimStatusCode = printable(value);
  } else if (isName(name, "cimstatuscodedescription")) {
    cimStatusDescription = std::string(value.substr(0, 1024));
  }
  return true;
}

bool Reply::onBody(const char* data, std::size_t size, std::size_t cap) {
  if (size > cap - body.size()) {
    tooLarge = true;
    return false;
  }
  if (body.empty() && length > size) body.reserve(std::min({length, cap, kMostReserved}));
  body.append(data, size);
  return true;
}

}  // namespace http
}  // namespace cim
