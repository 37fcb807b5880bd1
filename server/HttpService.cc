#include "HttpService.h"

#include <linux/tcp.h>
#include <microhttpd.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace vela {
namespace server {

namespace {

// A request head larger than this is refused (414 while the request line
// is still arriving, else 431): the connection's buffer holds the head
// whole, and nothing a CIM client sends comes near it.
constexpr std::size_t kHeadBytes = 8u * 1024u;
// How much longer than its deadline a request may stay silent.
constexpr int kSilenceMarginSeconds = 2;
// How often the deadlines of requests being received are looked at.
constexpr std::chrono::milliseconds kDeadlineTick(100);
// libmicrohttpd's own messages of one kind are logged at most this often.
constexpr std::chrono::seconds kLibraryLogInterval(1);

const char kTimedOut[] =
    "HTTP/1.1 408 Request Timeout\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
const char kNotHttp[] =
    "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

// True when the peer of `fd` sent bytes and was sent none.
bool receivedOnly(int fd) {
  tcp_info info{};
  socklen_t length = sizeof info;
  if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) return false;
  return info.tcpi_bytes_received > 0 && info.tcpi_bytes_sent == 0;
}

bool sameIgnoringCase(const char* a, const char* b) { return ::strcasecmp(a, b) == 0; }

void freeBody(void* body) { delete static_cast<std::string*>(body); }

// Counts the Content-Length headers whose value is not the first one's.
struct Lengths {
  const char* first = nullptr;
  bool differ = false;
};

MHD_Result countLength(void* lengths, MHD_ValueKind, const char* key, const char* value) {
  auto& l = *static_cast<Lengths*>(lengths);
  if (!sameIgnoringCase(key, MHD_HTTP_HEADER_CONTENT_LENGTH)) return MHD_YES;
  if (l.first == nullptr) {
    l.first = value;
  } else if (std::strcmp(l.first, value) != 0) {
    l.differ = true;
  }
  return MHD_YES;
}

}  // namespace

// What the service keeps of one connection, from its accept to its close.
struct HttpService::Connection {
  enum State { kIdle, kReceiving, kServing, kTimedOut };
  int fd = -1;
  bool overCap = false;
  // The request of the connection being received or served.
  std::atomic<int> state{kIdle};
  Clock::time_point deadline;  // kReceiving: guarded by the service's m_mutex
  bool requested = false;      // a request line arrived on the connection
  bool begun = false;          // the handler has seen the head
  bool refused = false;        // a refusal is queued or due once the body is in
  int refusal = 0;
  std::string refusalReason;
  std::string body;
};

std::optional<std::string> HttpRequest::header(const char* name) const {
  const char* value = MHD_lookup_connection_value(m_connection, MHD_HEADER_KIND, name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

HttpService::HttpService(const HttpServiceOptions& options, HttpHandler handler)
    : m_options(options), m_handler(std::move(handler)) {}

HttpService::~HttpService() { stop(); }

int HttpService::start() {
  if (m_daemon != nullptr) throw std::runtime_error("the server is already started");
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(m_options.port);
  if (::getaddrinfo(m_options.address.c_str(), port.c_str(), &hints, &found) != 0) return -1;
  const bool tls = !m_options.tlsCertificatePem.empty();
  const bool driven = m_options.callerDriven;
  // Turbo: besides reading and writing at once, a connection closed on an
  // error is not shut down first, so that the close can still answer it.
  unsigned int flags = MHD_USE_TURBO | MHD_USE_ERROR_LOG;
  if (!driven) flags |= MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_USE_ITC;
  if (driven) flags |= MHD_USE_NO_LISTEN_SOCKET;
  if (tls) flags |= MHD_USE_TLS;
  if (found != nullptr && found->ai_family == AF_INET6) flags |= MHD_USE_IPv6;
  const unsigned int pool = driven ? 0u : static_cast<unsigned int>(std::max(1, m_options.threads));
  // Over the cap, a connection is still taken, to be told 503; this many
  // more are closed at once.
  const unsigned int connectionLimit = static_cast<unsigned int>(m_options.maxConnections + 64);
  const unsigned int idle = static_cast<unsigned int>(std::max(1, m_options.keepAliveSeconds));
  MHD_OptionItem tlsOptions[] = {
      {MHD_OPTION_HTTPS_MEM_CERT, 0, const_cast<char*>(m_options.tlsCertificatePem.c_str())},
      {MHD_OPTION_HTTPS_MEM_KEY, 0, const_cast<char*>(m_options.tlsKeyPem.c_str())},
      {MHD_OPTION_HTTPS_PRIORITIES, 0,
       const_cast<char*>("NORMAL:-VERS-ALL:+VERS-TLS1.3:+VERS-TLS1.2:%SAFE_RENEGOTIATION")},
      {MHD_OPTION_END, 0, nullptr}};
  MHD_OptionItem noOptions[] = {{MHD_OPTION_END, 0, nullptr}};
  m_daemon = MHD_start_daemon(
      flags, 0, nullptr, nullptr, reinterpret_cast<MHD_AccessHandlerCallback>(&HttpService::access),
      this, MHD_OPTION_EXTERNAL_LOGGER, &HttpService::libraryMessage, this, MHD_OPTION_SOCK_ADDR,
      found != nullptr ? found->ai_addr : nullptr, MHD_OPTION_THREAD_POOL_SIZE, pool,
      MHD_OPTION_CONNECTION_LIMIT, connectionLimit, MHD_OPTION_CONNECTION_TIMEOUT, idle,
      MHD_OPTION_CONNECTION_MEMORY_LIMIT, kHeadBytes, MHD_OPTION_LISTEN_BACKLOG_SIZE, 512u,
      MHD_OPTION_URI_LOG_CALLBACK, &HttpService::requestBegins, this, MHD_OPTION_NOTIFY_COMPLETED,
      reinterpret_cast<MHD_RequestCompletedCallback>(&HttpService::requestEnds), this,
      MHD_OPTION_NOTIFY_CONNECTION,
      reinterpret_cast<MHD_NotifyConnectionCallback>(&HttpService::connectionEvent), this,
      MHD_OPTION_ARRAY, tls ? tlsOptions : noOptions, MHD_OPTION_END);
  ::freeaddrinfo(found);
  if (m_daemon == nullptr) return -1;
  const MHD_DaemonInfo* bound =
      driven ? nullptr : MHD_get_daemon_info(m_daemon, MHD_DAEMON_INFO_BIND_PORT);
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = false;
  }
  if (!driven) m_watchdog = std::thread(&HttpService::watchDeadlines, this);
  return bound != nullptr ? bound->port : 0;
}

void HttpService::serve(int fd) {
  sockaddr_storage peer{};
  socklen_t length = sizeof peer;
  ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length);
  if (m_daemon == nullptr ||
      MHD_add_connection(m_daemon, fd, reinterpret_cast<sockaddr*>(&peer), length) != MHD_YES) {
    ::close(fd);
  }
}

void HttpService::runOnce() { MHD_run(m_daemon); }

void HttpService::stop() {
  if (m_daemon == nullptr) return;
  if (m_options.callerDriven) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_stop = true;
    }
    MHD_stop_daemon(m_daemon);
    m_daemon = nullptr;
    return;
  }
  const int listening = MHD_quiesce_daemon(m_daemon);
  // The requests being served finish and their responses go out, each
  // within the request time.
  const Clock::time_point until = Clock::now() + std::chrono::seconds(m_options.requestSeconds);
  for (bool serving = true; serving && Clock::now() < until;) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      serving = false;
      for (const Connection* c : m_open) serving = serving || c->state == Connection::kServing;
    }
    if (serving) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
  }
  m_stopping.notify_all();
  m_watchdog.join();
  MHD_stop_daemon(m_daemon);
  m_daemon = nullptr;
  if (listening >= 0) ::close(listening);
}

void HttpService::watchDeadlines() {
  std::unique_lock<std::mutex> lock(m_mutex);
  while (!m_stopping.wait_for(lock, kDeadlineTick, [this] { return m_stop; })) {
    const Clock::time_point now = Clock::now();
    for (Connection* c : m_open) {
      int receiving = Connection::kReceiving;
      if (c->state.load() != receiving || now < c->deadline) continue;
      if (!c->state.compare_exchange_strong(receiving, Connection::kTimedOut)) continue;
      // The request is not served and its connection's thread does not
      // write to it: the answer goes out here, then the end of sending.
      // What the client still sends is read and dropped until it stops, so
      // that a reset does not overtake the answer. Under TLS the connection
      // is only ended.
      if (m_options.tlsCertificatePem.empty()) {
        ::send(c->fd, kTimedOut, sizeof kTimedOut - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      }
      ::shutdown(c->fd, SHUT_WR);
      log("408: the request did not arrive whole within " +
          std::to_string(m_options.requestSeconds) + " s");
    }
  }
}

void HttpService::connectionEvent(void* self, MHD_Connection* connection, void** socketState,
                                  int event) {
  HttpService& s = *static_cast<HttpService*>(self);
  if (event == MHD_CONNECTION_NOTIFY_STARTED) {
    auto* c = new Connection;
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    c->fd = info != nullptr ? info->connect_fd : -1;
    std::lock_guard<std::mutex> lock(s.m_mutex);
    c->overCap = s.m_open.size() >= s.m_options.maxConnections;
    s.m_open.insert(c);
    *socketState = c;
    return;
  }
  auto* c = static_cast<Connection*>(*socketState);
  if (c == nullptr) return;
  bool stopping;
  {
    std::lock_guard<std::mutex> lock(s.m_mutex);
    s.m_open.erase(c);
    stopping = s.m_stop;
  }
  // libmicrohttpd closes a connection whose first bytes are no request line
  // without answering; the client is told 400 as it goes.
  if (!stopping && !c->requested && s.m_options.tlsCertificatePem.empty() && c->fd >= 0 &&
      receivedOnly(c->fd)) {
    ::send(c->fd, kNotHttp, sizeof kNotHttp - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    s.log("400: bytes that are not an HTTP request");
  }
  delete c;
  *socketState = nullptr;
}

void* HttpService::requestBegins(void* self, const char*, MHD_Connection* connection) {
  HttpService& s = *static_cast<HttpService*>(self);
  const MHD_ConnectionInfo* info =
      MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
  auto* c = info != nullptr ? static_cast<Connection*>(info->socket_context) : nullptr;
  if (c == nullptr) return nullptr;
  c->requested = true;
  c->begun = false;
  c->refused = false;
  c->refusal = 0;
  c->refusalReason.clear();
  c->body.clear();
  {
    std::lock_guard<std::mutex> lock(s.m_mutex);
    c->deadline = Clock::now() + std::chrono::seconds(s.m_options.requestSeconds);
  }
  c->state.store(Connection::kReceiving);
  // Until the response is out, silence on the connection is given more
  // than the request's time: a request late to arrive is answered 408 by
  // the deadline, not closed without a word for being quiet.
  MHD_set_connection_option(
      connection, MHD_CONNECTION_OPTION_TIMEOUT,
      static_cast<unsigned int>(std::max(s.m_options.requestSeconds, s.m_options.keepAliveSeconds) +
                                kSilenceMarginSeconds));
  return nullptr;
}

void HttpService::requestEnds(void* self, MHD_Connection* connection, void**, int) {
  HttpService& s = *static_cast<HttpService*>(self);
  const MHD_ConnectionInfo* info =
      MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
  auto* c = info != nullptr ? static_cast<Connection*>(info->socket_context) : nullptr;
  if (c == nullptr) return;
  int serving = Connection::kServing;
  c->state.compare_exchange_strong(serving, Connection::kIdle);
  int receiving = Connection::kReceiving;
  c->state.compare_exchange_strong(receiving, Connection::kIdle);
  MHD_set_connection_option(connection, MHD_CONNECTION_OPTION_TIMEOUT,
                            static_cast<unsigned int>(std::max(1, s.m_options.keepAliveSeconds)));
}

void HttpService::libraryMessage(void* self, const char* format, va_list) {
  HttpService& s = *static_cast<HttpService*>(self);
  if (std::strstr(format, "resource limit") == nullptr) return;
  // Accepting waits until a connection closes; said once a second at most.
  const Clock::time_point now = Clock::now();
  {
    std::lock_guard<std::mutex> lock(s.m_mutex);
    if (now - s.m_lastResourceLog < kLibraryLogInterval) return;
    s.m_lastResourceLog = now;
  }
  s.log("connections wait: the process is out of file descriptors or memory");
}

int HttpService::respond(MHD_Connection* connection, HttpResponse& response, bool close) {
  auto* body = new std::string(std::move(response.body));
  MHD_Response* r = MHD_create_response_from_buffer_with_free_callback_cls(
      body->size(), body->data(), &freeBody, body);
  if (r == nullptr) {
    delete body;
    return MHD_NO;
  }
  for (const auto& header : response.headers) {
    MHD_add_response_header(r, header.first.c_str(), header.second.c_str());
  }
  if (close) MHD_add_response_header(r, MHD_HTTP_HEADER_CONNECTION, "close");
  const MHD_Result queued =
      MHD_queue_response(connection, static_cast<unsigned int>(response.status), r);
  MHD_destroy_response(r);
  return queued;
}

int HttpService::refuse(MHD_Connection* connection, int status, const std::string& reason) {
  log(std::to_string(status) + ": " + reason);
  HttpResponse response;
  response.status = status;
  return respond(connection, response, true);
}

int HttpService::access(void* self, MHD_Connection* connection, const char* url, const char* method,
                        const char*, const char* upload, std::size_t* uploadSize,
                        void** requestState) {
  HttpService& s = *static_cast<HttpService*>(self);
  const MHD_ConnectionInfo* info =
      MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
  auto* c = info != nullptr ? static_cast<Connection*>(info->socket_context) : nullptr;
  if (c == nullptr || c->state.load() == Connection::kTimedOut) return MHD_NO;

  if (*requestState == nullptr) {
    // The head is in; the body, if any, follows in later calls.
    *requestState = c;
    c->begun = true;
    if (c->overCap) {
      return s.refuse(connection, 503,
                      "more than " + std::to_string(s.m_options.maxConnections) + " connections");
    }
    const char* encoding =
        MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_ENCODING);
    if (encoding != nullptr && !sameIgnoringCase(encoding, "identity")) {
      return s.refuse(connection, 415, "a compressed request body");
    }
    const char* transfer =
        MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_TRANSFER_ENCODING);
    if (transfer != nullptr && !sameIgnoringCase(transfer, "chunked")) {
      return s.refuse(connection, 501, "a transfer coding other than chunked");
    }
    const char* expect =
        MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_EXPECT);
    if (expect != nullptr && !sameIgnoringCase(expect, "100-continue")) {
      return s.refuse(connection, 417, "an expectation other than 100-continue");
    }
    const char* length =
        MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
    // Framings that disagree: where the body ends is not known for sure.
    Lengths lengths;
    MHD_get_connection_values(connection, MHD_HEADER_KIND, &countLength, &lengths);
    if (lengths.differ || (length != nullptr && transfer != nullptr)) {
      return s.refuse(connection, 400, "a body framed two ways");
    }
    if (length != nullptr && std::strtoull(length, nullptr, 10) > s.m_options.maxBodyBytes) {
      return s.refuse(connection, 413, "a request larger than the limit");
    }
    return MHD_YES;
  }
  if (*uploadSize != 0) {
    // A chunked body over the limit is read to its end and dropped, so that
    // the client, still sending, receives the answer.
    if (!c->refused && c->body.size() + *uploadSize > s.m_options.maxBodyBytes) {
      c->refused = true;
      c->refusal = 413;
      c->refusalReason = "a request larger than the limit";
      c->body.clear();
      c->body.shrink_to_fit();
    }
    if (!c->refused) c->body.append(upload, *uploadSize);
    *uploadSize = 0;
    return MHD_YES;
  }
  int receiving = Connection::kReceiving;
  if (!c->state.compare_exchange_strong(receiving, Connection::kServing)) return MHD_NO;
  if (c->refused) return s.refuse(connection, c->refusal, c->refusalReason);

  HttpResponse response;
  try {
    const HttpRequest request(connection, method, url, c->body);
    s.m_handler(request, response);
  } catch (const std::exception& e) {
    s.log(std::string("500: ") + e.what());
    response = HttpResponse();
    response.status = 500;
  }
  return s.respond(connection, response, false);
}

}  // namespace server
}  // namespace vela
