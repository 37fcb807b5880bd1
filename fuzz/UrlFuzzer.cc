// Fuzzes the CIMOM URL parser. A text that is not such a URL must be refused
// with MalformedURLException; any other exception escapes and is a finding.
// A URL that parses must have a host without control bytes and a port in
// range, render (redacted, origin) the same whatever its password, and its
// renderings must parse back to the same endpoint. urlForMessage, which takes
// any text, must keep to 200 bytes of it (and "..." when cut) with control
// bytes replaced.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "http/Url.h"
#include "vela/cim/Exception.h"
#include "vela/cim/URL.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

bool hasControlByte(const std::string& s) {
  for (unsigned char c : s) {
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

void checkParsed(const cim::http::Url& url) {
  require(!url.host.empty() && !hasControlByte(url.host) && url.port >= 1 && url.port <= 65535);
  const std::string redacted = url.redacted();
  const std::string origin = url.origin();
  // The renderings do not depend on the password, so they cannot show it.
  cim::http::Url otherPassword = url;
  otherPassword.password += "x";
  require(otherPassword.redacted() == redacted && otherPassword.origin() == origin);
  const cim::http::Url again = cim::http::parseUrl(redacted);
  require(again.https == url.https && again.host == url.host && again.port == url.port &&
          again.user == url.user && again.ipv6 == url.ipv6 && !again.hasPassword);
  const cim::http::Url fromOrigin = cim::http::parseUrl(origin);
  require(fromOrigin.host == url.host && fromOrigin.port == url.port && fromOrigin.user.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string forMessage = cim::urlForMessage(text);
  require(forMessage.size() <= 200 + 3 && !hasControlByte(forMessage));
  try {
    const cim::http::Url url = cim::http::parseUrl(text);
    checkParsed(url);
  } catch (const cim::MalformedURLException&) {
    // Refused, as a text that is not a CIMOM URL must be.
  }
  return 0;
}
