#ifndef VELA_SERVER_TLSCREDENTIALS_H
#define VELA_SERVER_TLSCREDENTIALS_H

// The server side of TLS: the certificate chain and its key, read once and
// checked to belong together before the server serves anything.

#include <string>

namespace vela {
namespace server {

struct TlsCredentials {
  std::string certificatePem;  // the chain, the server's certificate first
  std::string keyPem;
};

// Returns the PEM certificate chain `certFile` and the PEM private key
// `keyFile`.
// Throws: std::runtime_error naming both files when they cannot be read or
//         do not belong together.
TlsCredentials loadTlsCredentials(const std::string& certFile, const std::string& keyFile);

}  // namespace server
}  // namespace vela

#endif
