#ifndef POLICYCTL_PERCENTENCODING_H
#define POLICYCTL_PERCENTENCODING_H

#include <string>

namespace policyctl {

// `text` with every byte other than letters, digits, "-._~" and "/" written
// as %XX, so a file name can sit in a repository URL ("sqlite:PATH?mof=FILE")
// whatever bytes it holds.
std::string percentEncode(const std::string& text);

// `text` with every %XX replaced by its byte; a "%" not followed by two hex
// digits stays as it is.
std::string percentDecode(const std::string& text);

}  // namespace policyctl

#endif
