#ifndef VELA_TESTS_SUPPORT_RAWSERVER_H
#define VELA_TESTS_SUPPORT_RAWSERVER_H

// A TCP server on 127.0.0.1 for transport tests: it says exactly what a case
// needs (a canned reply, silence, a reply cut short) and counts connections.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackSocket.h"

namespace vela_test {

// Reads one HTTP request from `fd`: the headers and a Content-Length body.
// Returns the empty string when the peer closed the connection first.
std::string readRequest(int fd);

class RawServer {
 public:
  // Serves each accepted connection with `serve(fd)` on its own thread; the
  // server closes the socket after `serve` returns.
  // `backlog` 0 and `accept` false make a socket whose handshakes stall once
  // its queue is full.
  explicit RawServer(std::function<void(int fd)> serve, bool accept = true);
  ~RawServer();
  RawServer(const RawServer&) = delete;
  RawServer& operator=(const RawServer&) = delete;

  int port() const { return m_port; }
  int acceptedConnections() const { return m_accepted.load(); }
  // Connections whose `serve` has returned.
  int finishedConnections() const { return m_finished.load(); }

 private:
  void acceptLoop();

  std::function<void(int)> m_serve;
  int m_listen = -1;
  int m_port = 0;
  std::atomic<bool> m_stopping{false};
  std::atomic<int> m_accepted{0};
  std::atomic<int> m_finished{0};
  std::thread m_acceptor;
  std::mutex m_mutex;
  std::vector<int> m_clients;          // guarded by m_mutex
  std::vector<std::thread> m_workers;  // guarded by m_mutex
};

}  // namespace vela_test

#endif
