#ifndef VELA_SERVER_REQUESTPROCESSOR_H
#define VELA_SERVER_REQUESTPROCESSOR_H

// httplib's request parsing, routing and response writing, run on one
// request that the server has already received whole. The connections
// themselves (accepting, reading, timeouts, writing) are the FrontDoor's.

#include <httplib.h>

#include <string>

namespace vela {
namespace server {

// A request received whole: httplib reads it from memory and writes the
// response into memory.
class BufferedExchange : public httplib::Stream {
 public:
  BufferedExchange(std::string request, std::string remoteAddress, int remotePort,
                   std::string localAddress, int localPort)
      : m_request(std::move(request)),
        m_remoteAddress(std::move(remoteAddress)),
        m_remotePort(remotePort),
        m_localAddress(std::move(localAddress)),
        m_localPort(localPort) {}

  bool is_readable() const override { return m_at < m_request.size(); }
  bool is_writable() const override { return true; }
  ssize_t read(char* ptr, size_t size) override {
    const std::size_t n = std::min(size, m_request.size() - m_at);
    m_request.copy(ptr, n, m_at);
    m_at += n;
    return static_cast<ssize_t>(n);
  }
  ssize_t write(const char* ptr, size_t size) override {
    m_response.append(ptr, size);
    return static_cast<ssize_t>(size);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = m_remoteAddress;
    port = m_remotePort;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip = m_localAddress;
    port = m_localPort;
  }
  socket_t socket() const override { return INVALID_SOCKET; }

  // The response bytes httplib wrote.
  std::string& response() { return m_response; }

 private:
  std::string m_request;
  std::size_t m_at = 0;
  std::string m_response;
  std::string m_remoteAddress;
  int m_remotePort;
  std::string m_localAddress;
  int m_localPort;
};

// An httplib server whose routes and handlers serve requests handed to it,
// one at a time per thread (it never listens itself).
class RequestProcessor : public httplib::Server {
 public:
  // Serves the request `exchange` holds, writing the response into it.
  // `lastRequest`: the response says "Connection: close". Returns whether
  // the connection may carry another request.
  bool serve(BufferedExchange& exchange, bool lastRequest) {
    bool closed = false;
    const bool served = process_request(exchange, lastRequest, closed, [](httplib::Request&) {});
    return served && !closed && !lastRequest;
  }
};

}  // namespace server
}  // namespace vela

#endif
