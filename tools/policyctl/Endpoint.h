#ifndef POLICYCTL_ENDPOINT_H
#define POLICYCTL_ENDPOINT_H

#include <string>

namespace policyctl {

// Where the rules live, as the user named it with --url (or the default
// repository file), classified so the tool knows whether it must set up an
// embedded repository and whether a password can be needed.
struct Endpoint {
  enum Kind { kMemory, kSqlite, kHttp };
  Kind kind = kSqlite;
  // The URL to hand to CIMClient, without any schema parameter.
  std::string url;
  // The URL carries its own "?..." parameters: the tool then sets nothing up.
  bool hasQuery = false;
  // sqlite: the repository file, percent-decoded as the CIM layer reads it.
  std::string file;
  // http(s) only: the user named before "@", percent-decoded; empty when none.
  std::string user;
  // http(s) only: the URL without any user, for messages and the prompt.
  std::string displayUrl;
};

// Classifies `url`.
// Throws: Failure kUsage when `url` holds a password ("user:password@"),
// naming neither; when its user name or sqlite: file holds a "%" that is not
// followed by two hex digits (cim::percentDecode refuses it); or when it is
// none of memory:, sqlite:PATH, http://..., https://... .
Endpoint parseEndpoint(const std::string& url);

// The embedded repository kept in the file at `path`.
Endpoint sqliteEndpoint(const std::string& path);

}  // namespace policyctl

#endif
