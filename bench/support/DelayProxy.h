#ifndef VELA_BENCH_SUPPORT_DELAYPROXY_H
#define VELA_BENCH_SUPPORT_DELAYPROXY_H

// A TCP proxy on 127.0.0.1 that holds every request back for a fixed time
// before passing it on: a CIMOM farther away than loopback. A request is
// what the client sends after the server last answered (or first on a
// connection); the server's replies pass at once.

#include <atomic>
#include <chrono>
#include <list>
#include <memory>
#include <thread>

namespace vela_bench {

// Thread safety: each connection is relayed on its own thread; the object is
// used from one. Not copyable.
class DelayProxy {
 public:
  // Listens on a free loopback port, relaying to 127.0.0.1:`upstreamPort`.
  // Throws: std::runtime_error when it cannot listen.
  DelayProxy(int upstreamPort, std::chrono::milliseconds delay);
  ~DelayProxy();
  DelayProxy(const DelayProxy&) = delete;
  DelayProxy& operator=(const DelayProxy&) = delete;

  int port() const { return m_port; }

 private:
  void acceptLoop();
  void relay(int client, std::atomic<bool>& done);
  // Joins the relays that have ended. Requires: called by the acceptor.
  void reap();

  struct Relay {
    std::unique_ptr<std::atomic<bool>> done;
    std::thread thread;
  };

  const int m_upstreamPort;
  const std::chrono::milliseconds m_delay;
  int m_port = 0;
  int m_listen = -1;
  // Readable once the proxy stops: every thread polls it.
  int m_stop[2] = {-1, -1};
  std::thread m_acceptor;
  std::list<Relay> m_relays;  // the acceptor's, until it has ended
};

}  // namespace vela_bench

#endif
