#ifndef VELA_TESTS_SUPPORT_FAULTPROXY_H
#define VELA_TESTS_SUPPORT_FAULTPROXY_H

// A TCP proxy on 127.0.0.1 between an HTTP client and its server. It relays
// whole requests and replies, counts the requests over its life, and spoils
// the exchange of one chosen request in one chosen way: what a network, a
// crashing server or a broken middlebox does to a CIM client.

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace vela_test {

enum class WireFault {
  kNone,
  // The proxy stops listening and closes its connections before the
  // request is sent: the client's connect is refused.
  kRefused,
  // The request is read but never forwarded; the connection is reset.
  kResetBeforeRequest,
  // The server applies the request and answers; the answer is dropped and
  // the connection reset.
  kResetAfterReply,
  // The server's answer is cut in the middle of its body; then FIN.
  kCutReply,
  // The answer's head is sent at once, its body only after the client gave
  // up (closed the connection).
  kSlowReply,
  // The server's answer is replaced by bytes that are not HTTP.
  kGarbageReply,
  // The answer keeps its HTTP head and length, but its body is not XML.
  kGarbageBody,
  // The server applies the request and answers; the answer is held back
  // until the client is gone (withheld() says when it is held): where a
  // test kills the client "after request n".
  kWithheldReply,
};

// "refused", "reset before the request"... for tables and traces.
const char* faultName(WireFault fault);

// Thread safety: the public functions may be called from any thread; each
// connection is relayed on its own thread. Not copyable.
class FaultProxy {
 public:
  // Listens on a free loopback port and relays to 127.0.0.1:`upstreamPort`.
  // Throws: std::runtime_error when it cannot listen.
  explicit FaultProxy(int upstreamPort);
  ~FaultProxy();
  FaultProxy(const FaultProxy&) = delete;
  FaultProxy& operator=(const FaultProxy&) = delete;

  int port() const { return m_port; }
  // Requests received so far, spoiled ones included.
  std::size_t requests() const;
  // Spoils request number `n` (1-based, over the proxy's life) with `fault`,
  // replacing an earlier choice. Requires: n > requests().
  void armAt(std::size_t n, WireFault fault);
  // Relays everything from now on; listens again after a refusal.
  void disarm();
  // True once the armed fault has been applied.
  bool fired() const;
  // True once the server's answer to the request armed with kWithheldReply
  // has arrived and is being held back.
  bool withheld() const;
  // Waits up to `timeoutMs` for withheld(); returns it.
  bool waitWithheld(int timeoutMs) const;

 private:
  void acceptLoop();
  void relay(int client);
  // Stops listening and shuts every client connection but `keep`.
  // Requires: m_mutex held through `lock`.
  void refuseLocked(std::unique_lock<std::mutex>& lock, int keep);
  void setListening(std::unique_lock<std::mutex>& lock, bool on);
  void wake();

  const int m_upstreamPort;
  int m_port = 0;
  int m_wake[2] = {-1, -1};
  std::thread m_acceptor;

  mutable std::mutex m_mutex;
  mutable std::condition_variable m_changed;
  bool m_stopping = false;               // guarded by m_mutex
  bool m_wantListening = true;           // guarded by m_mutex
  int m_listen = -1;                     // guarded by m_mutex; owned by the acceptor
  std::size_t m_requests = 0;            // guarded by m_mutex
  std::size_t m_armedAt = 0;             // guarded by m_mutex; 0: none
  WireFault m_fault = WireFault::kNone;  // guarded by m_mutex
  bool m_fired = false;                  // guarded by m_mutex
  bool m_withheld = false;               // guarded by m_mutex
  std::set<int> m_clients;               // guarded by m_mutex: open client sockets
  std::vector<std::thread> m_relays;     // guarded by m_mutex
};

}  // namespace vela_test

#endif
