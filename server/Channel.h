#ifndef VELA_SERVER_CHANNEL_H
#define VELA_SERVER_CHANNEL_H

// The bytes of one accepted connection, plain or TLS, on a non-blocking
// socket: every call returns at once and says what it waits for.

#include <openssl/ssl.h>

#include <cstddef>
#include <memory>
#include <string>

namespace vela {
namespace server {

// Not synchronised: one thread at a time. Owns the socket. Not copyable.
class Channel {
 public:
  enum class Io {
    kDone,       // the call did all it could: read what was there, wrote all
    kWantRead,   // go on when the socket is readable
    kWantWrite,  // go on when the socket is writable
    kClosed      // the peer closed the connection or it failed
  };

  // `fd` is a connected, non-blocking socket. With `tls` (not owned; it must
  // outlive the channel) the connection speaks TLS, from its handshake on.
  // Throws: std::runtime_error when OpenSSL cannot make the session.
  Channel(int fd, SSL_CTX* tls);
  ~Channel();
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  int fd() const { return m_fd; }
  bool handshakeDone() const { return m_handshakeDone; }

  // TLS: drives the handshake on (kDone once it is complete). Plain: kDone.
  Io handshake();
  // Appends to `into` what can be read now, at most `max` bytes in all
  // (into.size() never passes it). kDone means more may come later.
  Io read(std::string& into, std::size_t max);
  // Writes `data` from `at` on, advancing `at`; kDone when all is written.
  Io write(const std::string& data, std::size_t& at);
  // Ends the sending side: TLS close_notify, then a FIN. The peer may still
  // send; read() then discards nothing by itself.
  void shutdownSending();

 private:
  Io sslFailure(int result);

  int m_fd;
  SSL* m_ssl = nullptr;
  bool m_handshakeDone;
};

}  // namespace server
}  // namespace vela

#endif
