/*
 * Builds the server context through one short-circuited chain, so that a null context or the first
 * failing step ends in the same exception, with the unique_ptr freeing whatever was allocated.
 */
#include "TlsContext.h"

#include <openssl/err.h>

#include <stdexcept>

namespace vela {
namespace server {

TlsContext makeTlsContext(const std::string& certFile, const std::string& keyFile) {
  TlsContext context(SSL_CTX_new(TLS_server_method()));
  const bool usable =
      context && SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION) == 1 &&
      SSL_CTX_use_certificate_chain_file(context.get(), certFile.c_str()) == 1 &&
      SSL_CTX_use_PrivateKey_file(context.get(), keyFile.c_str(), SSL_FILETYPE_PEM) == 1 &&
      SSL_CTX_check_private_key(context.get()) == 1;
  // Failed calls leave entries in this thread's OpenSSL error queue, where a later SSL_get_error
  // could take them for its own.
  ERR_clear_error();
  if (!usable) {
    throw std::runtime_error("cannot use the TLS certificate " + certFile + " with the key " +
                             keyFile);
  }
  SSL_CTX_set_options(context.get(), SSL_OP_NO_RENEGOTIATION | SSL_OP_NO_COMPRESSION);
  // A response is written from the buffer it was first offered from.
  SSL_CTX_set_mode(context.get(), SSL_MODE_ENABLE_PARTIAL_WRITE);
  return context;
}

}  // namespace server
}  // namespace vela
