#include "http/Reply.h"

#include <utility>

#include "types/Text.h"

namespace cim {
namespace http {

namespace {

using text::lowerAscii;

std::string trimmed(const std::string& s) { return std::string(text::trimmed(s)); }

// For messages: at most 100 bytes, control bytes as "?".
std::string printable(std::string s) { return text::printable(std::move(s), 100); }

}  // namespace

bool Reply::onHeaderLine(const char* data, std::size_t size) {
  const std::string line(data, size);
  if (line.compare(0, 5, "HTTP/") == 0) {
    *this = Reply();
    const std::size_t space = line.find(' ');
    if (space != std::string::npos) {
      const std::string rest = line.substr(space + 1);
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
  if (colon == std::string::npos) return true;
  const std::string name = lowerAscii(trimmed(line.substr(0, colon)));
  const std::string value = trimmed(line.substr(colon + 1));
  if (name == "content-length") {
    hasLength = true;
  } else if (name == "transfer-encoding") {
    chunked = lowerAscii(value).find("chunked") != std::string::npos;
  } else if (name == "content-type") {
    contentType = printable(value);
  } else if (name == "cimerror") {
    cimError = printable(value);
  } else if (name == "cimstatuscode") {
    cimStatusCode = printable(value);
  } else if (name == "cimstatuscodedescription") {
    cimStatusDescription = value.substr(0, 1024);
  }
  return true;
}

bool Reply::onBody(const char* data, std::size_t size, std::size_t cap) {
  if (size > cap - body.size()) {
    tooLarge = true;
    return false;
  }
  body.append(data, size);
  return true;
}

}  // namespace http
}  // namespace cim
