/*
 * Brings a namespace name to one canonical spelling, its segments joined by single slashes, so
 * that "/root//cimv2/" becomes "root/cimv2". Names with a control character, a blank segment or no
 * segment at all are refused.
 */
#include "vela/cim/NameSpace.h"

#include <cstdio>
#include <string>

#include "vela/cim/Exception.h"

namespace cim {
namespace {

bool isBlank(const std::string& segment) {
  return segment.find_first_not_of(" \t") == std::string::npos;
}

[[noreturn]] void refuse(const std::string& text, const std::string& why) {
  throw InvalidNameSpaceException("the namespace name \"" + text + "\" " + why);
}

}  // namespace

String canonicalNameSpace(const String& nameSpace) {
  const std::string& text = nameSpace.toStdString();
  // Runs before any call of refuse, which quotes the whole text in its message. The unsigned type
  // keeps bytes from 0x80 up from comparing as negative and so as control characters.
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) {
      char code[8];
      std::snprintf(code, sizeof code, "%04X", c);
      // The text itself would carry the control character into the message.
      throw InvalidNameSpaceException(
          std::string("a namespace name holds the control character U+") + code);
    }
  }
  std::string canonical;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('/', start);
    if (end == std::string::npos) end = text.size();
    const std::string segment = text.substr(start, end - start);
    if (!segment.empty()) {
      if (isBlank(segment)) refuse(text, "has a segment of white space only");
      if (!canonical.empty()) canonical += '/';
      canonical += segment;
    }
    // After the last segment end is the size, so start passes it and the loop ends.
    start = end + 1;
  }
  // Reached for "" and for slashes alone, such as "//".
  if (canonical.empty()) refuse(text, "names no namespace: give one such as root/cimv2");
  return String(canonical);
}

}  // namespace cim
