#include "Endpoint.h"

#include "Failure.h"
#include "PercentEncoding.h"

namespace policyctl {
namespace {

bool startsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

Endpoint parseHttp(const std::string& url, std::size_t authorityStart) {
  Endpoint e;
  e.kind = Endpoint::kHttp;
  e.url = url;
  std::size_t authorityEnd = url.find_first_of("/?#", authorityStart);
  if (authorityEnd == std::string::npos) authorityEnd = url.size();
  const std::string authority = url.substr(authorityStart, authorityEnd - authorityStart);
  const std::size_t at = authority.rfind('@');
  if (at == std::string::npos) {
    e.displayUrl = url;
    return e;
  }
  const std::string userInfo = authority.substr(0, at);
  if (userInfo.find(':') != std::string::npos) {
    throw Failure(ExitStatus::kUsage,
                  "--url must not contain a password: give it with --password-file, "
                  "VELA_PASSWORD or at the prompt");
  }
  e.user = percentDecode(userInfo);
  e.displayUrl = url.substr(0, authorityStart) + url.substr(authorityStart + at + 1);
  return e;
}

}  // namespace

Endpoint parseEndpoint(const std::string& url) {
  if (startsWith(url, "http://")) return parseHttp(url, 7);
  if (startsWith(url, "https://")) return parseHttp(url, 8);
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
  if (e.kind == Endpoint::kSqlite) e.file = percentDecode(url.substr(7, query - 7));
  e.displayUrl = url;
  return e;
}

Endpoint sqliteEndpoint(const std::string& path) {
  Endpoint e;
  e.kind = Endpoint::kSqlite;
  e.url = "sqlite:" + percentEncode(path);
  e.file = path;
  e.displayUrl = "sqlite:" + path;
  return e;
}

}  // namespace policyctl
