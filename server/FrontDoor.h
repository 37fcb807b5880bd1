#ifndef VELA_SERVER_FRONTDOOR_H
#define VELA_SERVER_FRONTDOOR_H

// The connections of the server: accepting them, reading each request whole
// within its limits and its time, handing complete requests to a pool of
// threads, and writing the responses back. One thread polls every
// connection, so a connection holds a serving thread only while its request
// runs: idle connections, slow senders and slow readers cost a buffer, never
// a thread.

#include <openssl/ssl.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "RequestFramer.h"
#include "RequestProcessor.h"

namespace vela {
namespace server {

struct FrontDoorOptions {
  std::string address = "127.0.0.1";
  int port = 0;  // 0: any free port
  int threads = 8;
  // An idle connection (no request begun) is closed after this.
  int keepAliveSeconds = 5;
  // A request must arrive whole within this from its first byte (else 408),
  // and its response be taken by the client within this again.
  int requestSeconds = 30;
  // Connections beyond this are answered 503 and closed.
  std::size_t maxConnections = 1024;
  FramingLimits framing;
  // Serve TLS with this context (not owned; it must outlive the front door).
  SSL_CTX* tls = nullptr;
  // One line per refused request or connection; may be empty.
  std::function<void(const std::string&)> log;
};

// Thread safety: bind, start and stop are called from one thread.
// Not copyable.
class FrontDoor {
 public:
  FrontDoor(const FrontDoorOptions& options, RequestProcessor& processor);
  ~FrontDoor();
  FrontDoor(const FrontDoor&) = delete;
  FrontDoor& operator=(const FrontDoor&) = delete;

  // Binds the listening socket. Returns the bound port.
  // Throws: std::runtime_error when the address cannot be bound.
  int bind();
  // Starts the polling thread and the serving threads. Requires: bound.
  void start();
  // Stops accepting, closes idle connections, lets the requests being served
  // finish and their responses go out (each within requestSeconds), and
  // joins every thread. Idempotent.
  void stop();

 private:
  struct Connection;
  using Clock = std::chrono::steady_clock;
  using Owned = std::unique_ptr<Connection>;

  void pollLoop();
  void serveLoop();
  void acceptAll();
  // Moves `c` on after its socket became ready or its state changed.
  // Returns false when it is to be closed.
  bool progress(Connection& c);
  bool readRequest(Connection& c);
  bool writePending(Connection& c);
  // Answers `status` and closes. Returns false when `c` is already gone.
  bool refuse(Connection& c, int status, const std::string& reason);
  void dispatch(Owned c);
  void takeReturned();
  void wake();
  void log(const std::string& line) const {
    if (m_options.log) m_options.log(line);
  }

  const FrontDoorOptions m_options;
  RequestProcessor& m_processor;
  int m_listen = -1;
  int m_wake[2] = {-1, -1};
  std::thread m_poller;
  std::vector<std::thread> m_servers;
  std::vector<Owned> m_connections;       // the poller's own
  Clock::time_point m_acceptPausedUntil;  // the poller's own

  std::mutex m_mutex;
  std::condition_variable m_work;
  bool m_stopping = false;       // guarded by m_mutex
  std::deque<Owned> m_requests;  // guarded by m_mutex: complete, to serve
  std::deque<Owned> m_returned;  // guarded by m_mutex: served, to write
  std::size_t m_serving = 0;     // guarded by m_mutex: out of the poller's hands
};

}  // namespace server
}  // namespace vela

#endif
