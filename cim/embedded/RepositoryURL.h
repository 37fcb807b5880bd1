#ifndef VELA_CIM_EMBEDDED_REPOSITORYURL_H
#define VELA_CIM_EMBEDDED_REPOSITORYURL_H

#include <string>
#include <vector>

#include "vela/cim/String.h"

namespace cim {
namespace embedded {

// A parsed memory: or sqlite: URL.
struct RepositoryURL {
  enum Kind { MEMORY, SQLITE };
  Kind kind = MEMORY;
  // SQLITE: the file, percent-decoded.
  std::string path;
  // The mof= parameters, percent-decoded, in order.
  std::vector<String> mofFiles;
  // SQLITE: mode=ro, the file opened for reading only.
  bool readOnly = false;
};

// Parses "memory:[?mof=FILE[&mof=FILE...]]",
// "sqlite:PATH[?mof=FILE[&mof=FILE...]]" and "sqlite:PATH?mode=ro". The
// scheme ignores case; PATH and FILE are percent-decoded (%3F for a '?' in a
// name, %26 for '&').
// Throws: MalformedURLException naming `url` for another scheme, an empty
//         PATH, text after "memory:" other than the parameters, a parameter
//         other than a non-empty mof= or mode=ro, mode=ro with mof= or on
//         memory:, or a broken %-escape.
RepositoryURL parseRepositoryURL(const String& url);

}  // namespace embedded
}  // namespace cim

#endif
