#include "InputCheck.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

#include <vela/cim/Utf8.h>

#include "Failure.h"

namespace policyctl {
namespace {

[[noreturn]] void refuse(const char* what, const std::string& why) {
  throw Failure(ExitStatus::kUsage, std::string("bad ") + what + ": " + why);
}

// Refuses text that is not UTF-8, and each control character that
// `allowed` does not accept. The message names the byte by its position
// (counted from 1), not the text, which would carry the fault into it.
template <class Allowed>
void checkCharacters(const char* what, const std::string& text, Allowed allowed) {
  const std::string_view all(text);
  for (std::size_t i = 0; i < all.size();) {
    const unsigned char lead = static_cast<unsigned char>(all[i]);
    if (lead < 0x80) {
      if ((lead < 0x20 || lead == 0x7F) && !allowed(lead)) {
        char code[8];
        std::snprintf(code, sizeof code, "%04X", lead);
        refuse(what, std::string("it holds the control character U+") + code + " (byte " +
                         std::to_string(i + 1) + ")");
      }
      ++i;
      continue;
    }
    std::uint32_t codePoint = 0;
    const std::size_t length = cim::decodeUtf8(all.substr(i), codePoint);
    if (length == 0) refuse(what, "it is not UTF-8 (byte " + std::to_string(i + 1) + ")");
    i += length;
  }
}

}  // namespace

void checkName(const char* what, const std::string& text, bool mayBeEmpty) {
  if (text.empty() && !mayBeEmpty) refuse(what, "it is empty");
  checkCharacters(what, text, [](unsigned char) { return false; });
}

void checkText(const char* what, const std::string& text) {
  checkCharacters(what, text, [](unsigned char c) { return c == '\t' || c == '\n' || c == '\r'; });
}

}  // namespace policyctl
