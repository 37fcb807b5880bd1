#ifndef VELA_TESTS_SUPPORT_HTTPFRAMING_H
#define VELA_TESTS_SUPPORT_HTTPFRAMING_H

// Whole HTTP/1.1 messages off a raw connection, as the fault proxy relays
// them and as the hostile-client tests read the server's answers.

#include <string>

namespace vela_test {

// One message as it crossed the wire: the head (start line and headers, up
// to and including the blank line) and the body as framed (a chunked body
// keeps its chunk sizes).
struct HttpMessage {
  std::string head;
  std::string body;

  std::string bytes() const { return head + body; }
  // The status code of a reply's status line; 0 when there is none.
  int status() const;
  // The value of the first header `name` (matched ignoring case), trimmed;
  // empty when absent.
  std::string header(const std::string& name) const;
  // The body without chunk framing.
  std::string content() const;
};

// Reads consecutive messages from one connection; bytes that arrive after a
// message are kept for the next. Not synchronised. Does not own `fd`.
class HttpReader {
 public:
  explicit HttpReader(int fd) : m_fd(fd) {}

  // Reads one message framed by Content-Length or chunking; without either,
  // a reply's body runs to the end of the connection and a request has
  // none. Interim (1xx), 204 and 304 replies have no body. Gives up after `timeoutMs` in all (-1:
  // no limit). Returns false when the connection ended, failed or timed out first.
  bool read(HttpMessage& message, bool isReply, int timeoutMs = -1);

 private:
  // Reads more bytes into m_buffer; false at the end, on error or timeout.
  bool fill(long long deadlineMs);
  // Waits until m_buffer holds `marker` from `from` on; its end, or npos.
  std::size_t until(const std::string& marker, std::size_t from, long long deadlineMs);

  int m_fd;
  std::string m_buffer;
};

}  // namespace vela_test

#endif
