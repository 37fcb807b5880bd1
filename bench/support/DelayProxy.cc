/*
 * Relays TCP bytes between local clients and an upstream port, sleeping before the first bytes of
 * each request. The constructor starts an acceptor thread, which gives each accepted connection a
 * relay thread and joins finished ones as new connections arrive. One pipe stops them all: the
 * destructor writes to it, then joins the acceptor and the remaining relays.
 */
#include "DelayProxy.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <stdexcept>

#include "LoopbackSocket.h"

namespace vela_bench {
namespace {

// Turns off Nagle's algorithm, which could hold small writes back and add to the configured delay.
void noDelay(int fd) {
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

}  // namespace

DelayProxy::DelayProxy(int upstreamPort, std::chrono::milliseconds delay)
    : m_upstreamPort(upstreamPort), m_delay(delay) {
  if (::pipe2(m_stop, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  m_listen = vela_test::listenOnLoopback(m_port, 256);
  m_acceptor = std::thread(&DelayProxy::acceptLoop, this);
}

DelayProxy::~DelayProxy() {
  // The byte is never read, so the pipe stays readable for all the threads polling it.
  const char byte = 1;
  while (::write(m_stop[1], &byte, 1) < 0 && errno == EINTR) {
  }
  // The acceptor goes first: once it is joined, nothing else changes m_relays.
  m_acceptor.join();
  for (Relay& relay : m_relays) relay.thread.join();
  ::close(m_listen);
  ::close(m_stop[0]);
  ::close(m_stop[1]);
}

void DelayProxy::acceptLoop() {
  for (;;) {
    pollfd fds[2] = {{m_stop[0], POLLIN, 0}, {m_listen, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
    if (fds[0].revents != 0) return;
    if (fds[1].revents == 0) continue;
    const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    reap();
    // The flag lives on the heap, so the thread's reference to it survives the move into the list.
    Relay relay{std::make_unique<std::atomic<bool>>(false), std::thread()};
    relay.thread = std::thread(&DelayProxy::relay, this, client, std::ref(*relay.done));
    m_relays.push_back(std::move(relay));
  }
}

void DelayProxy::reap() {
  for (auto it = m_relays.begin(); it != m_relays.end();) {
    if (!it->done->load()) {
      ++it;
      continue;
    }
    it->thread.join();
    it = m_relays.erase(it);
  }
}

void DelayProxy::relay(int client, std::atomic<bool>& done) {
  // Sets the flag on each way out, the early return included; reap() joins only flagged relays.
  struct Ended {
    std::atomic<bool>& done;
    ~Ended() { done = true; }
  } ended{done};
  const int upstream = vela_test::connectToLoopback(m_upstreamPort);
  if (upstream < 0) {
    ::close(client);
    return;
  }
  noDelay(client);
  noDelay(upstream);
  // Whether the next bytes from the client begin a request.
  bool newRequest = true;
  char buffer[65536];
  for (bool open = true; open;) {
    pollfd fds[3] = {{m_stop[0], POLLIN, 0}, {client, POLLIN, 0}, {upstream, POLLIN, 0}};
    if (::poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents != 0) break;
    for (int side = 1; side <= 2 && open; ++side) {
      if (fds[side].revents == 0) continue;
      const ssize_t got = ::recv(fds[side].fd, buffer, sizeof buffer, 0);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        open = false;
        break;
      }
      // A request that arrives in three reads waits once: the first clears newRequest, and only
      // bytes from upstream set it again.
      if (side == 1 && newRequest) std::this_thread::sleep_for(m_delay);
      newRequest = side == 2;
      open =
          vela_test::sendAll(side == 1 ? upstream : client, buffer, static_cast<std::size_t>(got));
    }
  }
  ::close(upstream);
  ::close(client);
}

}  // namespace vela_bench
