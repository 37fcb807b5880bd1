#ifndef VELA_SERVER_HTTPSERVICE_H
#define VELA_SERVER_HTTPSERVICE_H

// The HTTP side of the server, on libmicrohttpd: a pool of threads each
// polling its share of the connections (so an idle connection, a slow
// sender or a slow reader costs a buffer, never a thread), HTTP/1.1 parsing,
// keep-alive and pipelining, "100 Continue", TLS through GnuTLS, and the
// limits a hostile client meets: the head's size (414, 431), the body's
// (413), the time a request may take to arrive (408) and the number of
// connections (503). A request that passes them reaches the handler whole.

#include <chrono>
#include <cstdarg>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

struct MHD_Connection;
struct MHD_Daemon;

namespace vela {
namespace server {

struct HttpServiceOptions {
  std::string address = "127.0.0.1";
  int port = 0;  // 0: any free port
  int threads = 8;
  // An idle connection (no request begun) is closed after this.
  int keepAliveSeconds = 5;
  // A request must arrive whole within this from its request line (else
  // 408), and its response be taken by the client within this again.
  int requestSeconds = 30;
  // Connections beyond this are answered 503 and closed.
  std::size_t maxConnections = 1024;
  std::size_t maxBodyBytes = 16u * 1024u * 1024u;
  // PEM text of the certificate chain and its key: both given, TLS only.
  std::string tlsCertificatePem;
  std::string tlsKeyPem;
  // True: no listening socket and no threads of its own; connections come
  // through serve(fd) and are moved on by runOnce() on the caller's thread.
  bool callerDriven = false;
  // One line per refused request or connection; may be empty.
  std::function<void(const std::string&)> log;
};

// One request, received whole. Valid during the handler's call only.
class HttpRequest {
 public:
  HttpRequest(MHD_Connection* connection, const char* method, const char* path,
              const std::string& body)
      : m_connection(connection), m_method(method), m_path(path), m_body(body) {}

  const std::string& method() const { return m_method; }
  const std::string& path() const { return m_path; }
  const std::string& body() const { return m_body; }
  // Returns the value of the header `name` (compared ignoring case), or
  // nothing when the request has none.
  std::optional<std::string> header(const char* name) const;

 private:
  MHD_Connection* m_connection;
  std::string m_method;
  std::string m_path;
  const std::string& m_body;
};

struct HttpResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

// Serves one request; runs on one of the pool's threads, concurrently with
// the others. An exception it throws is answered 500 and logged.
using HttpHandler = std::function<void(const HttpRequest&, HttpResponse&)>;

// Thread safety: start and stop are called from one thread. Not copyable.
class HttpService {
 public:
  HttpService(const HttpServiceOptions& options, HttpHandler handler);
  ~HttpService();
  HttpService(const HttpService&) = delete;
  HttpService& operator=(const HttpService&) = delete;

  // Binds and starts the pool. Returns the bound port (0 when not
  // listening), or -1 when the address cannot be bound.
  int start();
  // Serves the connected socket `fd` as an accepted connection, and owns it.
  // Requires: started.
  void serve(int fd);
  // callerDriven: reads, serves and writes what the connections have ready
  // now, without waiting. Requires: started.
  void runOnce();
  // Stops accepting, lets the requests being served finish, and closes
  // every connection. Idempotent.
  void stop();

  struct Connection;

 private:
  using Clock = std::chrono::steady_clock;

  static int access(void* self, MHD_Connection* connection, const char* url, const char* method,
                    const char* version, const char* upload, std::size_t* uploadSize,
                    void** requestState);
  static void* requestBegins(void* self, const char* uri, MHD_Connection* connection);
  static void requestEnds(void* self, MHD_Connection* connection, void** requestState, int why);
  static void connectionEvent(void* self, MHD_Connection* connection, void** socketState,
                              int event);
  static void libraryMessage(void* self, const char* format, va_list arguments);
  int respond(MHD_Connection* connection, HttpResponse& response, bool close);
  int refuse(MHD_Connection* connection, int status, const std::string& reason);
  void watchDeadlines();
  void log(const std::string& line) const {
    if (m_options.log) m_options.log(line);
  }

  const HttpServiceOptions m_options;
  const HttpHandler m_handler;
  MHD_Daemon* m_daemon = nullptr;

  std::mutex m_mutex;
  std::condition_variable m_stopping;
  bool m_stop = false;                     // guarded by m_mutex
  std::unordered_set<Connection*> m_open;  // guarded by m_mutex
  Clock::time_point m_lastResourceLog;     // guarded by m_mutex
  std::thread m_watchdog;
};

}  // namespace server
}  // namespace vela

#endif
