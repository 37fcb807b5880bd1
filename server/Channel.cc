/*
 * Moves the bytes of one connection over its non-blocking socket, through OpenSSL when a TLS
 * context is given and with recv and send otherwise. Both ways report their outcome as the same Io
 * values, so the caller can wait for the direction named and repeat the call. With TLS,
 * handshake() is repeated until it gives kDone before requests are read.
 */
#include "Channel.h"

#include <openssl/err.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace vela {
namespace server {

namespace {
constexpr std::size_t kReadChunk = 16384;
}  // namespace

// Without TLS the handshake counts as done from the start, so handshake() returns kDone at once.
Channel::Channel(int fd, SSL_CTX* tls) : m_fd(fd), m_handshakeDone(tls == nullptr) {
  if (tls == nullptr) return;
  m_ssl = SSL_new(tls);
  if (m_ssl == nullptr || SSL_set_fd(m_ssl, fd) != 1) {
    // The destructor does not run when a constructor throws, so the session and the socket are
    // released here. SSL_free accepts null.
    SSL_free(m_ssl);
    ::close(fd);
    throw std::runtime_error("cannot start a TLS session");
  }
  SSL_set_accept_state(m_ssl);
}

Channel::~Channel() {
  SSL_free(m_ssl);
  ::close(m_fd);
}

Channel::Io Channel::sslFailure(int result) {
  // A TLS read may have to write first and a write may have to read, so the direction to wait for
  // comes from OpenSSL, not from the call made.
  switch (SSL_get_error(m_ssl, result)) {
    case SSL_ERROR_WANT_READ: return Io::kWantRead;
    case SSL_ERROR_WANT_WRITE: return Io::kWantWrite;
    default:
      // This connection's errors must not show up on another one's session.
      ERR_clear_error();
      return Io::kClosed;
  }
}

Channel::Io Channel::handshake() {
  if (m_handshakeDone) return Io::kDone;
  const int result = SSL_do_handshake(m_ssl);
  if (result == 1) {
    m_handshakeDone = true;
    return Io::kDone;
  }
  return sslFailure(result);
}

Channel::Io Channel::read(std::string& into, std::size_t max) {
  char chunk[kReadChunk];
  while (into.size() < max) {
    // Keeps `into` within `max`: with max 20000 and 16384 bytes already there, 3616 are asked for.
    const std::size_t wanted = std::min(sizeof chunk, max - into.size());
    if (m_ssl != nullptr) {
      const int n = SSL_read(m_ssl, chunk, static_cast<int>(wanted));
      if (n <= 0) return sslFailure(n);
      into.append(chunk, static_cast<std::size_t>(n));
      continue;
    }
    const ssize_t n = ::recv(m_fd, chunk, wanted, 0);
    if (n > 0) {
      into.append(chunk, static_cast<std::size_t>(n));
    } else if (n == 0) {
      return Io::kClosed;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      return Io::kWantRead;
    } else if (errno != EINTR) {
      return Io::kClosed;
    }
  }
  return Io::kDone;
}

Channel::Io Channel::write(const std::string& data, std::size_t& at) {
  while (at < data.size()) {
    if (m_ssl != nullptr) {
      const int n = SSL_write(m_ssl, data.data() + at, static_cast<int>(data.size() - at));
      if (n <= 0) return sslFailure(n);
      at += static_cast<std::size_t>(n);
      continue;
    }
    // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error instead of a SIGPIPE
    // that could end the process.
    const ssize_t n = ::send(m_fd, data.data() + at, data.size() - at, MSG_NOSIGNAL);
    if (n > 0) {
      at += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return Io::kWantWrite;
    } else if (n == 0 || errno != EINTR) {
      return Io::kClosed;
    }
  }
  return Io::kDone;
}

void Channel::shutdownSending() {
  // OpenSSL cannot send close_notify before the handshake is complete; the FIN below goes out
  // either way.
  if (m_ssl != nullptr && m_handshakeDone) {
    SSL_shutdown(m_ssl);
    ERR_clear_error();
  }
  ::shutdown(m_fd, SHUT_WR);
}

}  // namespace server
}  // namespace vela
