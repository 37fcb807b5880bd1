/*
 * Sorts a --url into one of the endpoint kinds and takes it apart. parseEndpoint hands http and
 * https to parseHttp, which separates the user from the URL that may be shown, and treats memory:
 * and sqlite: itself; sqliteEndpoint goes the other way, from a plain path to a URL.
 */
#include "Endpoint.h"

#include <optional>

#include <vela/cim/URL.h>

#include "Failure.h"

namespace policyctl {
namespace {

// A text shorter than the prefix compares unequal, so it needs no length check.
bool startsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// `text` percent-decoded as the CIM layer reads it; `what` names the part of
// --url that a bad "%" is refused in.
std::string decoded(const std::string& text, const char* what) {
  const std::optional<std::string> bytes = cim::percentDecode(text);
  if (!bytes) {
    throw Failure(ExitStatus::kUsage, std::string("bad --url: a \"%\" in the ") + what +
                                          " is not followed by two hexadecimal digits");
  }
  return *bytes;
}

Endpoint parseHttp(const std::string& url) {
  Endpoint e;
  e.kind = Endpoint::kHttp;
  e.url = url;
  const cim::URLAuthority authority = *cim::urlAuthority(url);
  if (!authority.hasUserInfo) {
    e.displayUrl = url;
    return e;
  }
  // Looked for before decoding, so a user name that contains a colon can be given with %3A. The
  // message does not repeat the URL.
  if (authority.userInfo.find(':') != std::string::npos) {
    throw Failure(ExitStatus::kUsage,
                  "--url must not contain a password: give it with --password-file, "
                  "VELA_PASSWORD or at the prompt");
  }
  e.user = decoded(authority.userInfo, "user name");
  e.displayUrl =
      url.substr(0, authority.begin) + url.substr(authority.begin + authority.userInfo.size() + 1);
  return e;
}

}  // namespace

Endpoint parseEndpoint(const std::string& url) {
  if (startsWith(url, "http://") || startsWith(url, "https://")) return parseHttp(url);
  Endpoint e;
  if (startsWith(url, "memory:")) {
    e.kind = Endpoint::kMemory;
  } else if (startsWith(url, "sqlite:") && url.size() > 7) {
    e.kind = Endpoint::kSqlite;
  } else {
    throw Failure(ExitStatus::kUsage,
                  "--url must be memory:, sqlite:PATH, http://[user@]host[:port] or "
                  "https://[user@]host[:port]");
  }
  e.url = url;
  const std::size_t query = url.find('?');
  e.hasQuery = query != std::string::npos;
  // For "sqlite:/a.db?x=1" the "?" is at 12, so 5 characters are taken: "/a.db". Without a "?" the
  // count stays huge and substr takes the rest.
  if (e.kind == Endpoint::kSqlite) e.file = decoded(url.substr(7, query - 7), "file name");
  e.displayUrl = url;
  return e;
}

Endpoint sqliteEndpoint(const std::string& path) {
  Endpoint e;
  e.kind = Endpoint::kSqlite;
  // Encoded so that a "%" or "?" in the path stays part of the file name when the URL is read.
  e.url = "sqlite:" + cim::percentEncode(path, "/");
  e.file = path;
  e.displayUrl = "sqlite:" + path;
  return e;
}

}  // namespace policyctl
