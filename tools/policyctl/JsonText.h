#ifndef POLICYCTL_JSONTEXT_H
#define POLICYCTL_JSONTEXT_H

#include <nlohmann/json.hpp>
#include <string>

namespace policyctl {

// The JSON documents policyctl writes with nlohmann-json keep their members
// in the order written.
using OrderedJson = nlohmann::ordered_json;

// Whether `bytes` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool isUtf8(const std::string& bytes);

// Text as JSON, so that every byte string round-trips exactly and no
// document holds invalid UTF-8: well-formed UTF-8 becomes a JSON string
// (control characters escaped as JSON requires); anything else the object
// {"base64": "<the bytes in standard base64, padded>"}.
OrderedJson textToJson(const std::string& bytes);

// The bytes of `base64` (standard alphabet, padded to a multiple of four).
// Returns false, leaving `bytes` unspecified, for anything else.
bool decodeBase64(const std::string& base64, std::string& bytes);

// `json` in one line with the member order kept; the writers' shared form.
std::string compactJson(const OrderedJson& json);

}  // namespace policyctl

#endif
