#ifndef VELA_SERVER_TLSCONTEXT_H
#define VELA_SERVER_TLSCONTEXT_H

// The server side of TLS: one OpenSSL context holding the certificate and
// its key, shared by every connection.

#include <openssl/ssl.h>

#include <memory>
#include <string>

namespace vela {
namespace server {

struct TlsContextDeleter {
  void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};
using TlsContext = std::unique_ptr<SSL_CTX, TlsContextDeleter>;

// Returns a context presenting the PEM certificate chain `certFile` with the
// PEM private key `keyFile`: TLS 1.2 and later, no renegotiation, no
// compression.
// Throws: std::runtime_error naming both files when they cannot be read or
//         do not belong together.
TlsContext makeTlsContext(const std::string& certFile, const std::string& keyFile);

}  // namespace server
}  // namespace vela

#endif
