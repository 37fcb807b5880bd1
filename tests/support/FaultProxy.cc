/*
 * Relays HTTP exchanges through a loopback port and damages one chosen exchange. An acceptor
 * thread opens and closes the listening socket and starts a thread for each client it takes on,
 * which passes requests to the server and replies back until a side ends or a fault closes the
 * connection. m_mutex guards the request count, the armed fault and the client set. Once the
 * acceptor runs, other threads change the listening state by setting m_wantListening, writing to
 * the wake pipe and waiting on m_changed until it has followed.
 */
#include "FaultProxy.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <stdexcept>

#include "HttpFraming.h"
#include "LoopbackSocket.h"

namespace vela_test {

namespace {

// How long a withheld body waits for the client to give up.
constexpr int kSlowReplyHoldMs = 30000;

const char kNotHttp[] = "\x16\x03\x01\x02\xff this is not an HTTP reply\r\n\r\n";

// A body of `size` bytes that is not XML (nor empty, when size allows).
std::string notXml(std::size_t size) {
  std::string text = "\x01 not XML <<<";
  // The length equals that of the replaced body, so Content-Length still holds: size 20 keeps the
  // 13 characters and adds seven x, size 4 keeps the first four.
  text.resize(size, 'x');
  return text;
}

}  // namespace

const char* faultName(WireFault fault) {
  switch (fault) {
    case WireFault::kNone:
      return "none";
    case WireFault::kRefused:
      return "connection refused";
    case WireFault::kResetBeforeRequest:
      return "reset before the request is read";
    case WireFault::kResetAfterReply:
      return "reset after the server applied it";
    case WireFault::kCutReply:
      return "reply cut in the middle";
    case WireFault::kSlowReply:
      return "reply slower than the timeout";
    case WireFault::kGarbageReply:
      return "garbage instead of HTTP";
    case WireFault::kGarbageBody:
      return "garbage body in a 200 reply";
    case WireFault::kWithheldReply:
      return "reply withheld until the client is gone";
  }
  return "?";
}

FaultProxy::FaultProxy(int upstreamPort) : m_upstreamPort(upstreamPort) {
  if (::pipe2(m_wake, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  m_listen = listenOnLoopback(m_port);
  m_acceptor = std::thread(&FaultProxy::acceptLoop, this);
}

FaultProxy::~FaultProxy() {
  std::vector<std::thread> relays;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopping = true;
    for (int fd : m_clients) ::shutdown(fd, SHUT_RDWR);
  }
  wake();
  // Once the acceptor has ended, m_relays cannot grow. The relays are joined without the lock
  // because they take m_mutex before they finish.
  m_acceptor.join();
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    relays.swap(m_relays);
  }
  for (std::thread& relay : relays) relay.join();
  ::close(m_wake[0]);
  ::close(m_wake[1]);
}

std::size_t FaultProxy::requests() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_requests;
}

bool FaultProxy::fired() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_fired;
}

bool FaultProxy::withheld() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_withheld;
}

bool FaultProxy::waitWithheld(int timeoutMs) const {
  std::unique_lock<std::mutex> lock(m_mutex);
  return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [this] { return m_withheld; });
}

void FaultProxy::armAt(std::size_t n, WireFault fault) {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_armedAt = n;
  m_fault = fault;
  m_fired = false;
  m_withheld = false;
  // A relay starts the refusal while it holds the reply to request n - 1. With 3 requests counted,
  // request 4 has no such reply to wait for, so the refusal happens here; one armed at 6 is left
  // to the relay of request 5.
  if (fault == WireFault::kRefused && n == m_requests + 1) {
    m_fired = true;
    refuseLocked(lock, -1);
  }
}

void FaultProxy::disarm() {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_armedAt = 0;
  m_fault = WireFault::kNone;
  setListening(lock, true);
}

void FaultProxy::wake() {
  const char byte = 1;
  while (::write(m_wake[1], &byte, 1) < 0 && errno == EINTR) {
  }
}

void FaultProxy::setListening(std::unique_lock<std::mutex>& lock, bool on) {
  m_wantListening = on;
  wake();
  // Waiting releases m_mutex, which the acceptor needs to act, so guarded state may have changed
  // on return. Called from the acceptor itself, this would wait for ever.
  m_changed.wait(lock, [&] { return m_stopping || (m_listen >= 0) == on; });
}

void FaultProxy::refuseLocked(std::unique_lock<std::mutex>& lock, int keep) {
  setListening(lock, false);
  for (int fd : m_clients) {
    // shutdown ends the relay's pending read but leaves the descriptor to that relay, which closes
    // it.
    if (fd != keep) ::shutdown(fd, SHUT_RDWR);
  }
}

void FaultProxy::acceptLoop() {
  std::unique_lock<std::mutex> lock(m_mutex);
  while (!m_stopping) {
    if (!m_wantListening && m_listen >= 0) {
      ::close(m_listen);
      m_listen = -1;
      m_changed.notify_all();
    }
    if (m_wantListening && m_listen < 0) {
      // A copy, because port() reads m_port without the lock.
      int port = m_port;
      m_listen = listenOnLoopback(port);
      m_changed.notify_all();
    }
    const int listening = m_listen;
    lock.unlock();
    pollfd fds[2] = {{m_wake[0], POLLIN, 0}, {listening, POLLIN, 0}};
    ::poll(fds, 2, -1);
    if (fds[0].revents & POLLIN) {
      char drained[64];
      while (::read(m_wake[0], drained, sizeof drained) < 0 && errno == EINTR) {
      }
    }
    int client = -1;
    if (fds[1].revents & POLLIN) client = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
    lock.lock();
    if (client < 0) continue;
    // The lock was free during poll and accept, so a refusal or the destructor may have come in
    // between; a client added now would miss their shutdown pass.
    if (m_stopping || !m_wantListening) {
      ::close(client);
      continue;
    }
    m_clients.insert(client);
    m_relays.emplace_back(&FaultProxy::relay, this, client);
  }
  if (m_listen >= 0) ::close(m_listen);
  m_listen = -1;
  m_changed.notify_all();
}

void FaultProxy::relay(int client) {
  HttpReader fromClient(client);
  int upstream = -1;
  std::unique_ptr<HttpReader> fromServer;
  HttpMessage request;
  HttpMessage reply;
  bool open = true;
  bool reset = false;
  while (open && fromClient.read(request, /*isReply=*/false)) {
    WireFault fault = WireFault::kNone;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (++m_requests == m_armedAt) {
        fault = m_fault;
        m_fired = true;
      }
    }
    if (fault == WireFault::kResetBeforeRequest) {
      reset = true;
      break;
    }
    // The server may have closed an idle connection between two requests. A new one, with a new
    // reader and an empty buffer, keeps that from looking like a fault.
    if (upstream >= 0 && peerClosed(upstream)) {
      ::close(upstream);
      upstream = -1;
    }
    if (upstream < 0) {
      upstream = connectToLoopback(m_upstreamPort);
      if (upstream < 0) break;
      fromServer.reset(new HttpReader(upstream));
    }
    if (!sendAll(upstream, request.bytes()) || !fromServer->read(reply, /*isReply=*/true)) break;
    {
      // A refusal of the next request is in place before this reply arrives.
      std::unique_lock<std::mutex> lock(m_mutex);
      // True while the reply to request n - 1 is in hand: armed at 6, it holds when 5 requests are
      // counted. This client is spared the shutdown so that its reply can still go out before the
      // connection closes.
      if (m_fault == WireFault::kRefused && m_armedAt == m_requests + 1) {
        m_fired = true;
        refuseLocked(lock, client);
        open = false;
      }
    }
    switch (fault) {
      case WireFault::kNone:
      case WireFault::kRefused:
        if (!sendAll(client, reply.bytes())) open = false;
        if (reply.header("Connection") == "close") open = false;
        break;
      case WireFault::kResetBeforeRequest:
      case WireFault::kResetAfterReply:
        reset = true;
        open = false;
        break;
      case WireFault::kCutReply:
        sendAll(client, reply.head + reply.body.substr(0, reply.body.size() / 2));
        open = false;
        break;
      case WireFault::kSlowReply:
        sendAll(client, reply.head);
        waitReadable(client, kSlowReplyHoldMs);
        sendAll(client, reply.body);
        open = false;
        break;
      case WireFault::kGarbageReply:
        sendAll(client, kNotHttp);
        open = false;
        break;
      case WireFault::kGarbageBody:
        if (!sendAll(client, reply.head + notXml(reply.body.size()))) open = false;
        break;
      case WireFault::kWithheldReply: {
        // The lock ends with these braces; held through the wait below, it would block other
        // relays and callers that need m_mutex.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_withheld = true;
      }
        m_changed.notify_all();
        waitReadable(client, kSlowReplyHoldMs);
        open = false;
        break;
    }
  }
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Removed before the socket is closed, so that no other thread shuts down a descriptor number
    // the system has since reused.
    m_clients.erase(client);
  }
  if (reset) {
    resetAndClose(client);
  } else {
    ::close(client);
  }
  if (upstream >= 0) ::close(upstream);
}

}  // namespace vela_test
