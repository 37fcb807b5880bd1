#ifndef VELA_CIM_HTTP_URL_H
#define VELA_CIM_HTTP_URL_H

// The address of a CIMOM reached over CIM-XML:
//   http://[user[:password]@]host[:port][/]
//   https://[user[:password]@]host[:port][/]
// host is a name, a dotted IPv4 address or a bracketed IPv6 address
// ("[::1]"); user and password are percent-decoded; the port defaults to 5988
// for http and 5989 for https.

#include <string>

namespace cim {
namespace http {

struct Url {
  bool https = false;
  std::string user;      // decoded; empty when the URL names none
  std::string password;  // decoded; empty when the URL gives none
  bool hasPassword = false;
  std::string host;  // without brackets
  bool ipv6 = false;
  unsigned port = 0;

  // "https://admin@cimom:5989": scheme, user, host and port, never the
  // password. The user is percent-encoded again where needed.
  std::string redacted() const;
  // "http://[::1]:5988": where requests go, without user or password.
  std::string origin() const;
};

// Parses `text`, strictly: the scheme (any case) and the parts above and
// nothing else (no path other than "/", no query, no fragment).
// Throws: MalformedURLException saying what is wrong; its message shows the
//         URL without any password.
Url parseUrl(const std::string& text);

}  // namespace http
}  // namespace cim

#endif
