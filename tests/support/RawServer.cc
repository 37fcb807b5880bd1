/*
 * Accepts loopback connections and runs a test's callback for each on its own thread. The acceptor
 * thread adds descriptors and workers to shared lists, which the destructor uses to wake, join and
 * close everything. The callback may run on several threads at once and must return once its
 * socket is shut down, or destruction blocks.
 */
#include "RawServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "LoopbackSocket.h"
#include "types/Text.h"

namespace vela_test {

std::string readRequest(int fd) {
  std::string data;
  char buffer[4096];
  std::size_t headerEnd = std::string::npos;
  std::size_t wanted = std::string::npos;
  while (wanted == std::string::npos || data.size() < wanted) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return data.size() >= wanted ? data : std::string();
    data.append(buffer, static_cast<std::size_t>(n));
    if (headerEnd == std::string::npos) {
      // Searches everything received so far, since the blank line may be split between two reads.
      headerEnd = data.find("\r\n\r\n");
      if (headerEnd == std::string::npos) continue;
      std::size_t length = 0;
      const std::string lower = cim::text::lowerAscii(data.substr(0, headerEnd));
      const std::size_t at = lower.find("\r\ncontent-length:");
      // 17 is the length of the text searched for, so parsing starts after the colon. With
      // headerEnd 60 and a length of 10, wanted is 60 + 4 + 10 = 74.
      if (at != std::string::npos) length = std::strtoul(lower.c_str() + at + 17, nullptr, 10);
      wanted = headerEnd + 4 + length;
    }
  }
  return data;
}

RawServer::RawServer(std::function<void(int fd)> serve, bool accept) : m_serve(std::move(serve)) {
  m_listen = listenOnLoopback(m_port, accept ? 16 : 0);
  if (accept) m_acceptor = std::thread([this] { acceptLoop(); });
}

RawServer::~RawServer() {
  m_stopping = true;
  ::shutdown(m_listen, SHUT_RDWR);
  // Once the acceptor has ended, the lists no longer change. Shutting the clients down then wakes
  // workers blocked in recv, and descriptors are closed only after the joins, so no worker can
  // touch a reused number.
  if (m_acceptor.joinable()) m_acceptor.join();
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int fd : m_clients) ::shutdown(fd, SHUT_RDWR);
  }
  for (std::thread& worker : m_workers) worker.join();
  for (int fd : m_clients) ::close(fd);
  ::close(m_listen);
}

void RawServer::acceptLoop() {
  while (!m_stopping) {
    pollfd ready{m_listen, POLLIN, 0};
    if (::poll(&ready, 1, 50) <= 0) continue;
    const int fd = ::accept(m_listen, nullptr, nullptr);
    if (fd < 0) continue;
    ++m_accepted;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_clients.push_back(fd);
    m_workers.emplace_back([this, fd] {
      m_serve(fd);
      ::shutdown(fd, SHUT_RDWR);
      // Counted after the shutdown, so a test that sees the count knows the connection has been
      // ended.
      ++m_finished;
    });
  }
}

}  // namespace vela_test
