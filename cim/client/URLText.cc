/*
 * Takes the scheme from a URL and strips its password by searching the text, without checking that
 * the URL is well formed.
 */
#include "URLText.h"

namespace cim {

String urlScheme(const String& url) {
  const std::size_t colon = url.indexOf(':');
  return colon == String::npos ? String() : url.substring(0, colon).toLowerCase();
}

String urlWithoutPassword(const String& url) {
  const std::string& text = url.toStdString();
  const std::size_t separator = text.find("://");
  const std::size_t start = separator == std::string::npos ? 0 : separator + 3;
  std::size_t end = text.find_first_of("/?#", start);
  if (end == std::string::npos) end = text.size();
  const std::size_t at = text.rfind('@', end == 0 ? 0 : end - 1);
  if (at == std::string::npos || at < start) return url;
  const std::size_t colon = text.find(':', start);
  if (colon == std::string::npos || colon > at) return url;
  return String(text.substr(0, colon) + text.substr(at));
}

}  // namespace cim
