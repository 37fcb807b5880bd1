/*
 * Reads the chain and the key into memory as PEM text and has GnuTLS load the pair once as a
 * trial. The trial credentials are freed again and the caller gets the text. A missing file, an
 * empty one and a rejected pair all end in the same exception.
 */
#include "TlsCredentials.h"

#include <gnutls/gnutls.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vela {
namespace server {

namespace {

bool readWhole(const std::string& file, std::string& text) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  text = bytes.str();
  return !text.empty();
}

// True when GnuTLS, which serves the connections, takes the pair.
bool usable(const TlsCredentials& pem) {
  gnutls_certificate_credentials_t credentials = nullptr;
  if (gnutls_certificate_allocate_credentials(&credentials) != GNUTLS_E_SUCCESS) return false;
  // gnutls_datum_t has no const form, hence the casts. Both datums borrow the strings' storage, so
  // `pem` has to stay unchanged until the load returns.
  gnutls_datum_t certificate{
      reinterpret_cast<unsigned char*>(const_cast<char*>(pem.certificatePem.data())),
      static_cast<unsigned int>(pem.certificatePem.size())};
  gnutls_datum_t key{reinterpret_cast<unsigned char*>(const_cast<char*>(pem.keyPem.data())),
                     static_cast<unsigned int>(pem.keyPem.size())};
  const int loaded = gnutls_certificate_set_x509_key_mem2(credentials, &certificate, &key,
                                                          GNUTLS_X509_FMT_PEM, nullptr, 0);
  gnutls_certificate_free_credentials(credentials);
  // GnuTLS errors are negative; zero or an index above it is success.
  return loaded >= 0;
}

}  // namespace

TlsCredentials loadTlsCredentials(const std::string& certFile, const std::string& keyFile) {
  TlsCredentials pem;
  if (!readWhole(certFile, pem.certificatePem) || !readWhole(keyFile, pem.keyPem) || !usable(pem)) {
    throw std::runtime_error("cannot use the TLS certificate " + certFile + " with the key " +
                             keyFile);
  }
  return pem;
}

}  // namespace server
}  // namespace vela
