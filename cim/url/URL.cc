/*
 * Percent-encodes and decodes bytes, splits the scheme and authority out of a URL, and prepares a
 * URL for display in messages. The functions are independent of one another and work on text
 * without validating it as a URL. Splitting does not decode, so user info and host come back as
 * they were written.
 */
#include "vela/cim/URL.h"

#include <algorithm>
#include <cstddef>

namespace cim {

namespace {

constexpr std::size_t kMessageUrlBytes = 200;

bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

}  // namespace

std::string percentEncode(std::string_view bytes, std::string_view keep) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size());
  // The unsigned loop variable keeps c >> 4 within 0 to 15; byte 0xC3 becomes "%C3". A '%' is
  // itself escaped unless `keep` lists it.
  for (unsigned char c : bytes) {
    if (isUnreserved(c) || keep.find(static_cast<char>(c)) != std::string_view::npos) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

std::optional<std::string> percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Two digits must follow: "%4" is refused, while "%41" passes with i = 0 and size 3.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hexValue(text[i + 1]);
    const int low = hexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    // Skipping the digits means each escape is decoded once: "%2541" becomes "%41", not "A".
    i += 2;
  }
  return out;
}

std::string urlScheme(std::string_view url) {
  const std::size_t colon = url.find(':');
  // Without a colon the scheme is empty.
  std::string scheme(url.substr(0, colon == std::string_view::npos ? 0 : colon));
  for (char& c : scheme) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return scheme;
}

std::optional<URLAuthority> urlAuthority(std::string_view url) {
  const std::size_t separator = url.find("://");
  if (separator == std::string_view::npos) return std::nullopt;
  URLAuthority authority;
  // begin and end are offsets into the whole `url`, so a caller can replace the authority in
  // place.
  authority.begin = separator + 3;
  authority.end = std::min(url.find_first_of("/?#", authority.begin), url.size());
  const std::string_view text = url.substr(authority.begin, authority.end - authority.begin);
  // The last '@' separates the parts, so "u:p@x@host:1" gives user info "u:p@x" and host "host:1".
  const std::size_t at = text.rfind('@');
  authority.hasUserInfo = at != std::string_view::npos;
  authority.userInfo = std::string(text.substr(0, authority.hasUserInfo ? at : 0));
  authority.hostPort = std::string(text.substr(authority.hasUserInfo ? at + 1 : 0));
  return authority;
}

std::string urlForMessage(std::string_view text) {
  const std::size_t schemeEnd = text.find("://");
  const std::size_t start = schemeEnd == std::string_view::npos ? 0 : schemeEnd + 3;
  std::string shown(text);
  const std::size_t at = text.rfind('@');
  if (at != std::string_view::npos) {
    const std::size_t colon = text.find(':', at >= start ? start : 0);
    if (colon != std::string_view::npos && colon < at) {
      shown = std::string(text.substr(0, colon)) + std::string(text.substr(at));
    }
  }
  // Shortening must follow the password removal; cutting first could drop the '@' by which the
  // password is found.
  if (shown.size() > kMessageUrlBytes) shown = shown.substr(0, kMessageUrlBytes) + "...";
  for (char& c : shown) {
    if (isControl(static_cast<unsigned char>(c))) c = '?';
  }
  return shown;
}

}  // namespace cim
