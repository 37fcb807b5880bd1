/*
 * Turns URL text into a Url in one pass that either fills every part or throws through fail.
 * parseUrl has urlAuthority find the authority, settles the scheme, refuses trailing text and raw
 * bytes that need escaping, then hands the user info to parseUserInfo and the rest to
 * parseHostPort. The scheme must be settled before the port, because the default port depends on
 * url.https. Url's own methods build text back from the parsed parts.
 */
#include "http/Url.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstddef>

#include "vela/cim/Exception.h"
#include "vela/cim/URL.h"

namespace cim {
namespace http {

namespace {

constexpr unsigned kHttpPort = 5988;
constexpr unsigned kHttpsPort = 5989;

// Every refusal goes through here, so the URL reaches a message only by way of urlForMessage. A
// reason must not quote a user name or password.
[[noreturn]] void fail(const std::string& text, const std::string& reason) {
  throw MalformedURLException("malformed URL \"" + urlForMessage(text) + "\": " + reason);
}

bool isAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// RFC 3986 userinfo characters, less ":" (the caller splits on it) and "%"
// (checked by the decoder).
bool isUserInfoChar(char c) {
  static const std::string kOther = "-._~!$&'()*+,;=";
  return isAlpha(c) || isDigit(c) || kOther.find(c) != std::string::npos;
}

// Takes an unsigned char so that bytes from 0x80 up don't turn negative and pass for control
// characters.
bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

std::string toLower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// Decodes a user or password; `what` names it in messages, which never show
// its value.
std::string decodeUserInfoPart(const std::string& text, const std::string& part, const char* what,
                               bool allowColon) {
  // Checks the raw text before decoding, while an escaped character can still be told from a bare
  // one: "%40" passes, "@" does not.
  for (char c : part) {
    if (!isUserInfoChar(c) && c != '%' && !(allowColon && c == ':')) {
      fail(text, std::string("the ") + what + " holds a character that must be percent-encoded");
    }
  }
  const std::optional<std::string> decoded = percentDecode(part);
  if (!decoded) fail(text, std::string("bad percent-escape in the ") + what);
  // Escapes can bring in what the raw check kept out: "%0A" passes above and becomes a line feed
  // here. Decoded bytes from 0x80 up are accepted.
  for (unsigned char c : *decoded) {
    if (isControl(c)) fail(text, std::string("the ") + what + " holds a control character");
  }
  return *decoded;
}

void parseUserInfo(const std::string& text, const std::string& userInfo, Url& url) {
  const std::size_t colon = userInfo.find(':');
  // Without a colon, find gives npos and substr takes the whole text as the user name.
  const std::string user = userInfo.substr(0, colon);
  if (user.empty()) fail(text, "empty user name before \"@\"");
  url.user = decodeUserInfoPart(text, user, "user name", false);
  // The split was made on the raw text, so an escaped colon survives it: "a%3Ab" decodes to "a:b".
  if (url.user.find(':') != std::string::npos) {
    fail(text, "a user name cannot contain \":\" (HTTP Basic authentication splits on it)");
  }
  // Only the first colon splits, so "u:a:b" has the password "a:b". hasPassword tells "u:" (an
  // empty password) from "u" (none).
  if (colon != std::string::npos) {
    url.hasPassword = true;
    url.password = decodeUserInfoPart(text, userInfo.substr(colon + 1), "password", true);
  }
}

// True for an empty string too; checkHostName refuses that before calling.
bool isIPv4Text(const std::string& host) {
  for (char c : host) {
    if (!isDigit(c) && c != '.') return false;
  }
  return true;
}

void checkHostName(const std::string& text, const std::string& host) {
  if (host.empty()) fail(text, "no host name");
  // A host of digits and dots alone must be a full dotted address: "1.2.3" is refused, not tried
  // as a name.
  if (isIPv4Text(host)) {
    in_addr address;
    if (inet_pton(AF_INET, host.c_str(), &address) != 1) fail(text, "bad IPv4 address");
    return;
  }
  if (host.size() > 253) fail(text, "host name longer than 253 characters");
  std::size_t labelStart = 0;
  // Runs one step past the end so that the last label is checked like those before a dot.
  for (std::size_t i = 0; i <= host.size(); ++i) {
    if (i < host.size() && host[i] != '.') {
      const char c = host[i];
      if (!isAlpha(c) && !isDigit(c) && c != '-' && c != '_') {
        fail(text,
             "the host name holds a character other than letters, digits, \"-\", "
             "\"_\" and \".\"");
      }
      continue;
    }
    const std::size_t length = i - labelStart;
    // One final dot is allowed: for "a." the last step has i = 2 and labelStart = 2, an empty
    // label at the very end. "a.." fails earlier, at its second dot.
    const bool trailingDot = i == host.size() && labelStart == host.size();
    if (length == 0 && !(trailingDot && labelStart > 0)) fail(text, "empty label in the host name");
    if (length > 63) fail(text, "host name label longer than 63 characters");
    labelStart = i + 1;
  }
}

unsigned parsePort(const std::string& text, const std::string& digits) {
  if (digits.empty()) fail(text, "empty port after \":\"");
  // Five digits are at most 99999, so the sum below cannot overflow.
  if (digits.size() > 5) fail(text, "port out of range 1..65535");
  unsigned port = 0;
  for (char c : digits) {
    if (!isDigit(c)) fail(text, "the port is not a decimal number");
    port = port * 10 + static_cast<unsigned>(c - '0');
  }
  if (port == 0 || port > 65535) fail(text, "port out of range 1..65535");
  return port;
}

void parseHostPort(const std::string& text, const std::string& hostPort, Url& url) {
  std::string portText;
  bool hasPort = false;
  if (!hostPort.empty() && hostPort[0] == '[') {
    const std::size_t close = hostPort.find(']');
    if (close == std::string::npos) fail(text, "\"[\" without \"]\" around the IPv6 address");
    url.host = hostPort.substr(1, close - 1);
    url.ipv6 = true;
    in6_addr address;
    // c_str() stops at a NUL byte, but parseUrl has already refused control bytes, so the whole
    // text is checked.
    if (inet_pton(AF_INET6, url.host.c_str(), &address) != 1) {
      fail(text, "bad IPv6 address between \"[\" and \"]\"");
    }
    const std::string after = hostPort.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') fail(text, "only \":port\" may follow \"]\"");
      hasPort = true;
      portText = after.substr(1);
    }
  } else {
    const std::size_t colon = hostPort.find(':');
    url.host = hostPort.substr(0, colon);
    if (colon != std::string::npos) {
      hasPort = true;
      portText = hostPort.substr(colon + 1);
      // Comes before checkHostName so that a bare "::1", whose host part is empty, gets the hint
      // about brackets instead of "no host name".
      if (portText.find(':') != std::string::npos) {
        fail(text, "an IPv6 address must be written in brackets, like [::1]");
      }
    }
    checkHostName(text, url.host);
  }
  url.port = hasPort ? parsePort(text, portText) : (url.https ? kHttpsPort : kHttpPort);
}

// Puts the brackets back, without which the port's colon would run into those of an IPv6 address.
std::string hostForUrl(const Url& url) { return url.ipv6 ? "[" + url.host + "]" : url.host; }

}  // namespace

std::string Url::redacted() const {
  std::string out = https ? "https://" : "http://";
  if (!user.empty()) out += percentEncode(user) + "@";
  return out + hostForUrl(*this) + ":" + std::to_string(port);
}

std::string Url::origin() const {
  return std::string(https ? "https://" : "http://") + hostForUrl(*this) + ":" +
         std::to_string(port);
}

Url parseUrl(const std::string& text) {
  const std::optional<URLAuthority> authority = urlAuthority(text);
  if (!authority) fail(text, "expected http:// or https://");
  // The scheme is all before "://", so that "http:x://" is no http URL.
  const std::string scheme = toLower(text.substr(0, authority->begin - 3));
  Url url;
  if (scheme == "https") {
    url.https = true;
  } else if (scheme != "http") {
    fail(text, "the scheme must be http or https");
  }

  if (authority->end != text.size() && text.substr(authority->end) != "/") {
    fail(text, "nothing but \"/\" may follow the host and port (no path, query or fragment)");
  }
  const std::string whole = text.substr(authority->begin, authority->end - authority->begin);
  // Covers user info, host and port at once, before any of them is decoded or split.
  for (unsigned char c : whole) {
    if (isControl(c) || c == ' ' || c >= 0x80) {
      fail(text, "a space, control or non-ASCII byte must be percent-encoded");
    }
  }

  if (std::count(whole.begin(), whole.end(), '@') > 1) {
    fail(text, "more than one \"@\": write \"@\" in a user name or password as %40");
  }
  if (authority->hasUserInfo) parseUserInfo(text, authority->userInfo, url);
  parseHostPort(text, authority->hostPort, url);
  return url;
}

}  // namespace http
}  // namespace cim
