/*
 * Accepts connections and takes them through reading a request, having it served and writing the
 * response. One polling thread owns the waiting connections and watches their deadlines;
 * dispatch() queues a complete request for a pool of serving threads, which run the processor,
 * send what the socket takes and give the connection back through m_returned. m_mutex guards both
 * queues, m_serving and m_stopping, whereas a Connection needs no lock because one thread holds it
 * at a time. bind() comes before start(), since the polling thread uses m_listen without a lock.
 */
#include "FrontDoor.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "Channel.h"

namespace vela {
namespace server {

namespace {

// How long a connection being closed is still read (and the bytes dropped),
// so that an answer sent before the client finished its request is not lost
// to a reset.
constexpr std::chrono::seconds kLinger(2);
// How long accepting pauses when the process has no descriptor left.
constexpr std::chrono::milliseconds kAcceptPause(100);

const char* statusText(int status) {
  switch (status) {
    case 400: return "Bad Request";
    case 408: return "Request Timeout";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 417: return "Expectation Failed";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Error";
  }
}

// A complete response without a body. It announces the close, so the connection must not be kept
// alive after it.
std::string bareResponse(int status) {
  return "HTTP/1.1 " + std::to_string(status) + " " + statusText(status) +
         "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

// Leaves `ip` and `port` as they were when the lookup fails, so callers set their defaults first.
// The numeric flags keep it from asking a name server, which would hold up the polling thread.
void addressOf(const sockaddr_storage& address, std::string& ip, int& port) {
  char text[INET6_ADDRSTRLEN] = "";
  char service[16] = "";
  if (::getnameinfo(reinterpret_cast<const sockaddr*>(&address), sizeof address, text, sizeof text,
                    service, sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
    ip = text;
    port = std::atoi(service);
  }
}

}  // namespace

// Everything known about one client. Its owner is handed from the polling thread's list to
// m_requests, to a serving thread and to m_returned, and destroying it closes the socket through
// its Channel.
struct FrontDoor::Connection {
  Connection(int fd, SSL_CTX* tls, const FramingLimits& limits)
      : channel(fd, tls), framer(limits) {}

  // The usual path is kIdle, kReading, kServing, kWriting and back to kIdle. TLS puts kHandshake
  // in front, and a connection that is not kept alive ends in kClosing.
  enum State { kHandshake, kIdle, kReading, kServing, kWriting, kClosing };
  Channel channel;
  RequestFramer framer;
  State state = kIdle;
  // Set when a state is entered and not moved by single bytes, so a client cannot prolong a
  // request by sending it slowly. It is not looked at in kServing.
  Clock::time_point deadline;
  Channel::Io waitsFor = Channel::Io::kWantRead;
  std::string in;       // received: the request being read and any bytes after it
  std::string request;  // kServing: the request handed to a serving thread
  std::string out;      // kWriting: the response
  std::size_t outAt = 0;
  bool keepAlive = true;  // after the response, read the next request
  bool peerDone = false;  // the client closed its sending side
  bool continueSent = false;
  std::string remoteAddress, localAddress;
  int remotePort = -1, localPort = -1;
};

FrontDoor::FrontDoor(const FrontDoorOptions& options, RequestProcessor& processor)
    : m_options(options), m_processor(processor) {
  // Writing a byte to this pipe ends a poll() in progress. Both ends are non-blocking: draining
  // must stop once the pipe is empty, and wake() must not hang when it is full.
  if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("pipe failed");
}

FrontDoor::~FrontDoor() {
  stop();
  if (m_listen >= 0) ::close(m_listen);
  ::close(m_wake[0]);
  ::close(m_wake[1]);
}

// Listens on the first address that works and returns its port, or -1 when none does.
int FrontDoor::bind() {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(m_options.port);
  if (::getaddrinfo(m_options.address.c_str(), port.c_str(), &hints, &found) != 0) return -1;
  for (addrinfo* a = found; a != nullptr && m_listen < 0; a = a->ai_next) {
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) continue;
    // Lets the server bind its port again while old connections on it are still in TIME_WAIT.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, 512) == 0) {
      m_listen = fd;
    } else {
      ::close(fd);
    }
  }
  ::freeaddrinfo(found);
  if (m_listen < 0) return -1;
  // With port 0 the kernel picks the port, so the real number has to be asked for.
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&bound), &length);
  std::string ip;
  int boundPort = -1;
  addressOf(bound, ip, boundPort);
  return boundPort;
}

void FrontDoor::start() {
  m_poller = std::thread(&FrontDoor::pollLoop, this);
  // Starts at least one serving thread even when the option is 0 or less, as queued requests would
  // otherwise wait for ever.
  for (int i = 0; i < std::max(1, m_options.threads); ++i) {
    m_servers.emplace_back(&FrontDoor::serveLoop, this);
  }
}

void FrontDoor::stop() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Once the polling thread has been joined it is no longer joinable, so a second call, such as
    // the destructor's, returns here. The same holds if start() was never called.
    if (!m_poller.joinable()) return;
    // Set under the lock, so a serving thread cannot miss it between testing its wait condition
    // and going to sleep.
    m_stopping = true;
  }
  m_work.notify_all();
  wake();
  // The serving threads first empty m_requests; the polling thread runs on meanwhile and sends the
  // rest of their responses.
  for (std::thread& server : m_servers) server.join();
  m_servers.clear();
  m_poller.join();
}

void FrontDoor::wake() {
  const char byte = 1;
  // Only an interrupted write is repeated. When the pipe is full the byte is not needed, because
  // those already in it wake the poller.
  while (::write(m_wake[1], &byte, 1) < 0 && errno == EINTR) {
  }
}

void FrontDoor::pollLoop() {
  // TLS writes go through write(2): a client gone must not raise SIGPIPE.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

  std::vector<pollfd> polled;
  for (;;) {
    // Comes first, so that connections given back by serving threads are part of this turn's poll.
    takeReturned();
    bool stopping;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      stopping = m_stopping;
    }
    if (stopping) {
      if (m_listen >= 0) {
        ::close(m_listen);
        m_listen = -1;
      }
      // Idle and half-read connections go; responses still go out.
      m_connections.erase(
          std::remove_if(m_connections.begin(), m_connections.end(),
                         [](const Owned& c) { return c->state != Connection::kWriting; }),
          m_connections.end());
      std::lock_guard<std::mutex> lock(m_mutex);
      // m_serving covers queued and running requests, and a serving thread moves its connection
      // from that count to m_returned in one locked step. If all three are empty here, no response
      // is still on its way.
      if (m_connections.empty() && m_serving == 0 && m_returned.empty()) return;
    }

    polled.clear();
    // The layout of `polled`: the wake pipe at 0, the listening socket at 1 while accepting, then
    // the connections in the order of m_connections from index `first`.
    polled.push_back({m_wake[0], POLLIN, 0});
    const bool accepting = m_listen >= 0 && Clock::now() >= m_acceptPausedUntil;
    if (accepting) polled.push_back({m_listen, POLLIN, 0});
    const std::size_t first = polled.size();
    // While accepting is paused, the poll must end when the pause does, even if no connection has
    // an earlier deadline.
    Clock::time_point next =
        m_listen >= 0 && !accepting ? m_acceptPausedUntil : Clock::time_point::max();
    for (const Owned& c : m_connections) {
      const short events = c->waitsFor == Channel::Io::kWantWrite ? POLLOUT : POLLIN;
      polled.push_back({c->channel.fd(), events, 0});
      next = std::min(next, c->deadline);
    }
    int timeoutMs = -1;
    if (next != Clock::time_point::max()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now());
      // The cast drops fractions of a millisecond, so 0.4 ms left would become 0 and the loop
      // would spin until the deadline. Adding 1 makes it wait 1 ms; a deadline already past is
      // raised to 0.
      timeoutMs = static_cast<int>(std::max<long long>(0, left.count() + 1));
    }
    if (::poll(polled.data(), polled.size(), timeoutMs) < 0 && errno != EINTR) continue;
    if (polled[0].revents != 0) {
      // Several wake-ups may have gathered; one turn of the loop serves them all.
      char drained[256];
      while (::read(m_wake[0], drained, sizeof drained) > 0) {
      }
    }
    // Counted before acceptAll() appends to m_connections, because the new entries have no slot in
    // `polled`.
    const std::size_t polledConnections = polled.size() - first;
    if (accepting && (polled[1].revents & POLLIN) != 0) acceptAll();

    std::vector<Owned> kept;
    // Taken before the connections are worked on, so a deadline renewed by progress() in this turn
    // lies later and is not mistaken for an expired one.
    const Clock::time_point now = Clock::now();
    for (std::size_t i = 0; i < m_connections.size(); ++i) {
      Owned& c = m_connections[i];
      // A connection accepted just now is tried at once: its request may be there.
      const bool ready = i >= polledConnections || polled[first + i].revents != 0;
      bool alive = !ready || progress(*c);
      // Tested after progress(), so a request completed by bytes that came at the last moment is
      // still served.
      if (alive && c->state != Connection::kServing && now >= c->deadline) {
        // Only a client in the middle of a request is told about the timeout. Idle, closing and
        // stalled connections are simply dropped.
        if (c->state == Connection::kReading) {
          alive = refuse(*c, 408,
                         "the request did not arrive whole within " +
                             std::to_string(m_options.requestSeconds) + " s");
        } else {
          alive = false;
        }
      }
      // A connection not moved into `kept` is destroyed by the time the old list goes at the end
      // of the turn, which closes its socket.
      if (!alive) continue;
      if (c->state == Connection::kServing) {
        dispatch(std::move(c));
      } else {
        kept.push_back(std::move(c));
      }
    }
    m_connections.swap(kept);
  }
}

void FrontDoor::acceptAll() {
  for (;;) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    const int fd = ::accept4(m_listen, reinterpret_cast<sockaddr*>(&peer), &length,
                             SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      // ECONNABORTED concerns one client that left before it was accepted; others may still be
      // waiting.
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        // The listening socket stays readable: polling it now would spin.
        m_acceptPausedUntil = Clock::now() + kAcceptPause;
        log("connections wait: the process is out of file descriptors or memory");
      }
      return;  // EAGAIN, or paused: the rest wait in the backlog
    }
    std::size_t open;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      // Adds up every place a connection can be: 1000 polled, 20 queued or being served and 4
      // returned make 1024, and with that as the limit the next one is turned away.
      open = m_connections.size() + m_serving + m_returned.size();
    }
    if (open >= m_options.maxConnections) {
      // A TLS client expects a handshake and could not read a plain 503, so it just sees the
      // connection close.
      if (m_options.tls == nullptr) {
        const std::string busy = bareResponse(503);
        ::send(fd, busy.data(), busy.size(), MSG_NOSIGNAL);
      }
      ::close(fd);
      log("503: more than " + std::to_string(m_options.maxConnections) + " connections");
      continue;
    }
    // Sends small responses at once instead of holding them back until earlier data is
    // acknowledged.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    Owned c;
    try {
      c.reset(new Connection(fd, m_options.tls, m_options.framing));
    } catch (const std::runtime_error& e) {
      // The descriptor is not closed here, because the Channel constructor has already closed it
      // before throwing.
      log(std::string("connection dropped: ") + e.what());
      continue;
    }
    addressOf(peer, c->remoteAddress, c->remotePort);
    sockaddr_storage local{};
    length = sizeof local;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
    addressOf(local, c->localAddress, c->localPort);
    const Clock::time_point now = Clock::now();
    if (m_options.tls != nullptr) {
      c->state = Connection::kHandshake;
      c->deadline = now + std::chrono::seconds(m_options.requestSeconds);
    } else {
      // A plain connection starts in kIdle, so the keep-alive time also bounds the wait for its
      // first byte.
      c->deadline = now + std::chrono::seconds(m_options.keepAliveSeconds);
    }
    m_connections.push_back(std::move(c));
  }
}

// Does what the socket allows in the current state. Returns false when the connection is to be
// dropped, and true when it is to be kept, in whatever state it has reached.
bool FrontDoor::progress(Connection& c) {
  switch (c.state) {
    case Connection::kHandshake: {
      const Channel::Io io = c.channel.handshake();
      if (io == Channel::Io::kClosed) return false;
      if (io != Channel::Io::kDone) {
        c.waitsFor = io;
        return true;
      }
      c.state = Connection::kIdle;
      c.deadline = Clock::now() + std::chrono::seconds(m_options.keepAliveSeconds);
      // The first request may have arrived with the end of the handshake, so it is looked for now.
      return readRequest(c);
    }
    case Connection::kIdle:
    case Connection::kReading: return readRequest(c);
    case Connection::kWriting: return writePending(c);
    case Connection::kClosing: {
      // Reads and drops at most 1 MiB a turn, so one client that keeps sending cannot hold the
      // polling thread. It ends when the client closes or the kLinger deadline passes.
      std::string dropped;
      const Channel::Io io = c.channel.read(dropped, 1u << 20);
      c.waitsFor = io == Channel::Io::kWantWrite ? io : Channel::Io::kWantRead;
      return io != Channel::Io::kClosed;
    }
    case Connection::kServing: return true;
  }
  return false;
}

bool FrontDoor::readRequest(Connection& c) {
  const FramingLimits& limits = m_options.framing;
  // The most that is buffered for one connection. With 8000-byte line limits, 100 header lines and
  // a body of 1000000 bytes it is 8000 + 800000 + 1000000 + 4 = 1808004.
  const std::size_t cap = limits.maxRequestLineBytes +
                          limits.maxHeaderLines * limits.maxHeaderLineBytes + limits.maxBodyBytes +
                          4;
  const Channel::Io io = c.channel.read(c.in, cap);
  c.waitsFor = io == Channel::Io::kWantWrite ? io : Channel::Io::kWantRead;
  // Empty lines before a request are ignored (some clients end a body with one).
  if (c.framer.fresh()) c.in.erase(0, c.in.find_first_not_of("\r\n"));
  // Line ends alone leave the buffer empty, so the connection stays in its state and its deadline
  // does not move.
  if (c.in.empty()) return io != Channel::Io::kClosed;
  // The first byte of a request starts its time limit; later bytes find the state already changed
  // and do not renew it.
  if (c.state == Connection::kIdle) {
    c.state = Connection::kReading;
    c.deadline = Clock::now() + std::chrono::seconds(m_options.requestSeconds);
  }
  const Framing framing = c.framer.examine(c.in);
  if (framing.kind == Framing::kRefused) return refuse(c, framing.status, framing.reason);
  if (framing.kind == Framing::kComplete) {
    // Bytes beyond the request stay in c.in as the start of the next one: of 300 received with a
    // 200-byte request, 100 remain for writePending() to go on with.
    c.request = c.in.substr(0, framing.requestBytes);
    c.in.erase(0, framing.requestBytes);
    // The front door answers "Expect: 100-continue" itself.
    const std::size_t expect = c.framer.expectLineBegin();
    // The offsets are the framer's positions in the buffer and still fit, as the request was
    // copied from its beginning. An empty range means there is no such line.
    if (c.framer.expectLineEnd() > expect) {
      c.request.erase(expect, c.framer.expectLineEnd() - expect);
    }
    // A client may close its sending side and still wait for the answer, so a complete request is
    // served; writePending() closes afterwards.
    c.peerDone = io == Channel::Io::kClosed;
    c.state = Connection::kServing;
    return true;
  }
  if (io == Channel::Io::kClosed) return false;
  if (c.in.size() >= cap) return refuse(c, 413, "a request larger than the limit");
  // Sent at most once per request, and only while the request is incomplete, since a client that
  // has sent everything no longer waits for it.
  if (framing.expectsContinue && !c.continueSent) {
    c.continueSent = true;
    const std::string goOn = "HTTP/1.1 100 Continue\r\n\r\n";
    std::size_t at = 0;
    // Nothing keeps the unsent rest of this line, so the connection is dropped if it does not go
    // out in one call.
    if (c.channel.write(goOn, at) != Channel::Io::kDone) return false;
  }
  return true;
}

// Answers with a bare error and gives up the connection. The input is discarded because after a
// refused or half-received request nobody can tell where the next one begins. The return value has
// the meaning it has in progress().
bool FrontDoor::refuse(Connection& c, int status, const std::string& reason) {
  log(std::to_string(status) + ": " + reason);
  c.in.clear();
  c.out = bareResponse(status);
  c.outAt = 0;
  c.keepAlive = false;
  c.state = Connection::kWriting;
  c.deadline = Clock::now() + std::chrono::seconds(m_options.requestSeconds);
  return writePending(c);
}

// Sends the rest of the response and prepares what follows. It runs on the polling thread and on
// serving threads. After a true result callers must look at the state again, because a next
// request already in the buffer may have taken the connection as far as kServing.
bool FrontDoor::writePending(Connection& c) {
  const Channel::Io io = c.channel.write(c.out, c.outAt);
  if (io == Channel::Io::kClosed) return false;
  if (io != Channel::Io::kDone) {
    c.waitsFor = io;
    return true;
  }
  c.out.clear();
  c.outAt = 0;
  const Clock::time_point now = Clock::now();
  if (!c.keepAlive || c.peerDone) {
    c.channel.shutdownSending();
    c.state = Connection::kClosing;
    c.deadline = now + kLinger;
    c.waitsFor = Channel::Io::kWantRead;
    return true;
  }
  // The framer starts afresh for the next request, which also lets readRequest() skip line ends in
  // front of it.
  c.framer.reset();
  c.continueSent = false;
  c.waitsFor = Channel::Io::kWantRead;
  if (c.in.empty()) {
    c.state = Connection::kIdle;
    c.deadline = now + std::chrono::seconds(m_options.keepAliveSeconds);
    return true;
  }
  // The next request has begun in bytes already received. poll() reports only new ones, so waiting
  // for it could stall a request that is complete.
  c.state = Connection::kReading;
  c.deadline = now + std::chrono::seconds(m_options.requestSeconds);
  return readRequest(c);
}

void FrontDoor::dispatch(Owned c) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Counted from the moment of queueing, so waiting requests also count towards maxConnections
    // and keep the polling thread from ending.
    ++m_serving;
    m_requests.push_back(std::move(c));
  }
  m_work.notify_one();
}

void FrontDoor::takeReturned() {
  // Swapped out so that the lock is free below: writing may take time, and dispatch() locks
  // m_mutex itself.
  std::deque<Owned> returned;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    returned.swap(m_returned);
  }
  for (Owned& c : returned) {
    // A serving thread sent what it could; the rest goes out from here.
    if (c->state == Connection::kWriting && !writePending(*c)) continue;
    // Writing the response brought up another complete request, either here or on the serving
    // thread, so it goes straight back to the queue.
    if (c->state == Connection::kServing) {
      dispatch(std::move(c));
    } else {
      m_connections.push_back(std::move(c));
    }
  }
}

void FrontDoor::serveLoop() {
  for (;;) {
    Owned c;
    bool stopping;
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_work.wait(lock, [this] { return m_stopping || !m_requests.empty(); });
      // Returns only when the queue is empty, so requests accepted before a stop are still served.
      if (m_requests.empty()) return;
      c = std::move(m_requests.front());
      m_requests.pop_front();
      stopping = m_stopping;
    }
    BufferedExchange exchange(std::move(c->request), c->remoteAddress, c->remotePort,
                              c->localAddress, c->localPort);
    // Stays false when serve() throws, which fits the "Connection: close" of the bare 500
    // response.
    bool keepAlive = false;
    try {
      keepAlive = m_processor.serve(exchange, stopping || c->peerDone);
    } catch (const std::exception& e) {
      log(std::string("500: ") + e.what());
      exchange.response() = bareResponse(500);
    }
    c->out = std::move(exchange.response());
    // A processor that leaves the response empty would make the client wait for nothing, so it
    // gets a 500.
    if (c->out.empty()) c->out = bareResponse(500);
    c->outAt = 0;
    c->keepAlive = keepAlive;
    c->state = Connection::kWriting;
    c->deadline = Clock::now() + std::chrono::seconds(m_options.requestSeconds);
    // The connection is still this thread's alone, so it sends the response
    // at once: it nearly always fits the socket's buffer, and leaving it to
    // the polling thread held every response back by a wake-up and a turn of
    // that one thread's loop. Whatever does not fit is written by the poller.
    const bool open = writePending(*c);
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      // Done together with the push under one lock. Between two separate steps the polling thread
      // could find nothing left and end, or count one connection too few.
      --m_serving;
      if (open) m_returned.push_back(std::move(c));
    }
    // The polling thread may be asleep in a poll() that does not include this connection. One that
    // is not open is closed when `c` goes out of scope.
    if (open) wake();
  }
}

}  // namespace server
}  // namespace vela
