#ifndef VELA_CIM_HTTP_PERCENTENCODING_H
#define VELA_CIM_HTTP_PERCENTENCODING_H

// Percent-encoding (RFC 3986) of header values and URL parts.

#include <optional>
#include <string>

namespace cim {
namespace http {

// Returns `bytes` with every byte other than ALPHA, DIGIT, "-", ".", "_" and
// "~" written as %XX (upper-case hex): "root/cimv2" gives "root%2Fcimv2".
std::string percentEncode(const std::string& bytes);

// Returns `text` with each %XX replaced by its byte; other bytes are kept.
// Returns nothing when a "%" is not followed by two hex digits.
std::optional<std::string> percentDecode(const std::string& text);

}  // namespace http
}  // namespace cim

#endif
