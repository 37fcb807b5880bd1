/*
 * Splits the byte stream of one connection into HTTP messages and looks up parts of a message.
 * read() takes the head up to the blank line, then finds the body's extent from the status,
 * chunking, Content-Length or the end of the connection. Both steps draw on m_buffer, which fill()
 * extends by one receive at a time and which keeps bytes that belong to the next message.
 */
#include "HttpFraming.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "types/Text.h"

namespace vela_test {

namespace {

using cim::text::lowerAscii;

long long nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int HttpMessage::status() const {
  if (head.compare(0, 5, "HTTP/") != 0) return 0;
  const std::size_t space = head.find(' ');
  if (space == std::string::npos) return 0;
  // For "HTTP/1.1 404 Not Found" atoi starts at 404 and stops at the next space.
  return std::atoi(head.c_str() + space + 1);
}

std::string HttpMessage::header(const std::string& name) const {
  // The leading line break ties the match to the start of a header line, so "length" does not
  // match inside Content-Length.
  const std::string key = "\r\n" + lowerAscii(name) + ":";
  const std::string lowered = lowerAscii(head);
  const std::size_t at = lowered.find(key);
  if (at == std::string::npos) return std::string();
  const std::size_t begin = at + key.size();
  const std::string value = head.substr(begin, head.find("\r\n", begin) - begin);
  return std::string(cim::text::trimmed(value, " \t\r"));
}

std::string HttpMessage::content() const {
  if (lowerAscii(header("Transfer-Encoding")).find("chunked") == std::string::npos) return body;
  std::string out;
  std::size_t at = 0;
  for (;;) {
    const std::size_t lineEnd = body.find("\r\n", at);
    if (lineEnd == std::string::npos) return out;
    const std::size_t size = std::strtoul(body.c_str() + at, nullptr, 16);
    if (size == 0) return out;
    out += body.substr(lineEnd + 2, size);
    // With "5\r\nhello\r\n0\r\n\r\n" the first lineEnd is 1, the data starts at 3 and the next
    // size line at 10.
    at = lineEnd + 2 + size + 2;
  }
}

bool HttpReader::fill(long long deadlineMs) {
  for (;;) {
    int wait = -1;
    if (deadlineMs >= 0) {
      const long long left = deadlineMs - nowMs();
      if (left <= 0) return false;
      wait = static_cast<int>(left);
    }
    pollfd p{m_fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, wait);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char chunk[16384];
    const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    m_buffer.append(chunk, static_cast<std::size_t>(n));
    return true;
  }
}

std::size_t HttpReader::until(const std::string& marker, std::size_t from, long long deadlineMs) {
  for (;;) {
    // Searching again from `from` finds a marker split across two receives.
    const std::size_t at = m_buffer.find(marker, from);
    if (at != std::string::npos) return at + marker.size();
    if (!fill(deadlineMs)) return std::string::npos;
  }
}

bool HttpReader::read(HttpMessage& message, bool isReply, int timeoutMs) {
  const long long deadline = timeoutMs < 0 ? -1 : nowMs() + timeoutMs;
  message = HttpMessage();
  const std::size_t headEnd = until("\r\n\r\n", 0, deadline);
  if (headEnd == std::string::npos) return false;
  message.head = m_buffer.substr(0, headEnd);
  // The head leaves m_buffer before the body is complete, so after a later false it cannot be read
  // again.
  m_buffer.erase(0, headEnd);

  const int status = message.status();
  if (isReply && ((status >= 100 && status < 200) || status == 204 || status == 304)) return true;
  const std::string length = message.header("Content-Length");
  // Chunking is tested first because it overrides Content-Length when both are present.
  if (lowerAscii(message.header("Transfer-Encoding")).find("chunked") != std::string::npos) {
    std::size_t at = 0;
    for (;;) {
      const std::size_t lineEnd = until("\r\n", at, deadline);
      if (lineEnd == std::string::npos) return false;
      const std::size_t size = std::strtoul(m_buffer.c_str() + at, nullptr, 16);
      if (size == 0) {
        const std::size_t end = until("\r\n", lineEnd, deadline);  // no trailers sent here
        if (end == std::string::npos) return false;
        at = end;
        break;
      }
      // The 2 is the line break after the chunk data; lineEnd already lies past the size line
      // here, unlike in content().
      while (m_buffer.size() < lineEnd + size + 2) {
        if (!fill(deadline)) return false;
      }
      at = lineEnd + size + 2;
    }
    message.body = m_buffer.substr(0, at);
    m_buffer.erase(0, at);
    return true;
  }
  if (!length.empty()) {
    const std::size_t size = std::strtoull(length.c_str(), nullptr, 10);
    while (m_buffer.size() < size) {
      if (!fill(deadline)) return false;
    }
    message.body = m_buffer.substr(0, size);
    m_buffer.erase(0, size);
    return true;
  }
  if (!isReply) return true;
  // The end of input closes this body, so fill() returning false leads to true.
  while (fill(deadline)) {
  }
  message.body.swap(m_buffer);
  return true;
}

}  // namespace vela_test
