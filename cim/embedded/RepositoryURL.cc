/*
 * Splits a repository URL at its first colon and the first '?' after it, then fills a
 * RepositoryURL from the pieces. Splitting comes before percent-decoding, so an encoded '?' or '&'
 * stays part of a file name. Each rejection goes through malformed, which throws with the whole
 * URL in the message.
 */
#include "RepositoryURL.h"

#include "vela/cim/Exception.h"
#include "vela/cim/URL.h"

namespace cim {
namespace embedded {

namespace {

[[noreturn]] void malformed(const String& url, const std::string& why) {
  throw MalformedURLException("repository URL \"" + url.toStdString() + "\": " + why);
}

std::string percentDecoded(const std::string& text, const String& url) {
  const std::optional<std::string> decoded = percentDecode(text);
  if (!decoded) malformed(url, "a '%' is not followed by two hexadecimal digits");
  return *decoded;
}

// The mof= files into `result`, and mode=ro.
void readParameters(const std::string& query, const String& url, RepositoryURL& result) {
  std::size_t begin = 0;
  // With <=, an empty query or the empty piece after a trailing '&' is still examined and
  // rejected: for "mof=a&" begin reaches 6, the size, and the parameter is "".
  while (begin <= query.size()) {
    std::size_t end = query.find('&', begin);
    if (end == std::string::npos) end = query.size();
    const std::string parameter = query.substr(begin, end - begin);
    if (parameter == "mode=ro") {
      result.readOnly = true;
    } else if (parameter.compare(0, 4, "mof=") != 0 || parameter.size() == 4) {
      malformed(url, "expected mof=FILE or mode=ro, found \"" + parameter + "\"");
    } else {
      result.mofFiles.push_back(String(percentDecoded(parameter.substr(4), url)));
    }
    begin = end + 1;
  }
  if (result.readOnly && result.kind == RepositoryURL::MEMORY) {
    malformed(url, "mode=ro is for a repository file");
  }
  // Tested after the loop because mode=ro may stand before or after a mof=.
  if (result.readOnly && !result.mofFiles.empty()) {
    malformed(url, "a repository opened with mode=ro takes no mof=");
  }
}

}  // namespace

RepositoryURL parseRepositoryURL(const String& url) {
  const std::string& text = url.toStdString();
  const std::size_t colon = text.find(':');
  const std::string scheme = urlScheme(text);
  RepositoryURL result;
  if (scheme == "memory") {
    result.kind = RepositoryURL::MEMORY;
  } else if (scheme == "sqlite") {
    result.kind = RepositoryURL::SQLITE;
  } else {
    malformed(url, "expected memory: or sqlite:PATH");
  }
  const std::size_t question = text.find('?', colon + 1);
  // For "sqlite:a?mode=ro" colon is 6 and question is 8, so the location is the one character at
  // 7.
  const std::string location = text.substr(
      colon + 1, question == std::string::npos ? std::string::npos : question - colon - 1);
  if (result.kind == RepositoryURL::MEMORY && !location.empty()) {
    malformed(url, "memory: takes no path");
  }
  if (result.kind == RepositoryURL::SQLITE) {
    if (location.empty()) malformed(url, "sqlite: needs the path of a file");
    result.path = percentDecoded(location, url);
  }
  if (question != std::string::npos) readParameters(text.substr(question + 1), url, result);
  return result;
}

}  // namespace embedded
}  // namespace cim
