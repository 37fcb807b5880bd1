#ifndef VELA_SERVER_REQUESTFRAMER_H
#define VELA_SERVER_REQUESTFRAMER_H

// Finds where one HTTP/1.1 request ends in the bytes received on a
// connection, before any of it is parsed for real, and refuses the request
// as soon as it breaks a limit: the server buffers a request whole before a
// thread serves it, so these limits bound what a client can make it hold.

#include <cstddef>
#include <string>

namespace vela {
namespace server {

struct FramingLimits {
  std::size_t maxRequestLineBytes = 8192;
  std::size_t maxHeaderLineBytes = 8192;
  std::size_t maxHeaderLines = 100;
  std::size_t maxBodyBytes = 16u * 1024u * 1024u;
};

// What the bytes received so far hold.
struct Framing {
  enum Kind { kIncomplete, kComplete, kRefused };
  Kind kind = kIncomplete;
  // kComplete: the length of the request (head and body as sent).
  std::size_t requestBytes = 0;
  // The head is complete and asks for "100 Continue" before its body.
  bool expectsContinue = false;
  // kRefused: the status to answer with, and why (for the log; it quotes
  // no header value, since any header may carry a secret).
  int status = 0;
  std::string reason;
};

// Frames consecutive requests of one connection. Not synchronised.
class RequestFramer {
 public:
  explicit RequestFramer(const FramingLimits& limits) : m_limits(limits) {}

  // Looks at `buffer`, which holds the bytes received so far with the
  // request starting at offset 0. Call again with the same buffer grown;
  // each call scans only what it has not seen.
  // Refusals: 400 malformed framing (at once for a first byte that cannot
  // start a method); 414 request line too long; 431 a header
  // line too long or too many; 413 a body over the limit (Content-Length, or
  // chunks as sent, their size lines included); 415 a Content-Encoding (compressed requests are not
  // taken, so the limit applies to what is served); 501 a method that is not HTTP's (M-POST among
  // them) or a Transfer-Encoding other than chunked; 505 an HTTP version other than 1.0 and 1.1.
  Framing examine(const std::string& buffer);

  // True until examine() has seen a byte of this request.
  bool fresh() const { return m_scanned == 0; }
  // Starts over for the next request of the connection.
  void reset() { *this = RequestFramer(m_limits); }

  // Once the head is complete: the byte range of its Expect header line
  // (begin == end when none), so that it can be taken out of a request
  // whose "100 Continue" was already sent.
  std::size_t expectLineBegin() const { return m_expectBegin; }
  std::size_t expectLineEnd() const { return m_expectEnd; }

 private:
  Framing examineRequestLine(const std::string& buffer, std::size_t end);
  Framing examineHead(const std::string& buffer, std::size_t headEnd);
  Framing examineChunks(const std::string& buffer);

  FramingLimits m_limits;
  std::size_t m_scanned = 0;    // head bytes looked at so far
  std::size_t m_lineStart = 0;  // where the head line being scanned starts
  std::size_t m_lines = 0;      // header lines completed so far
  bool m_headDone = false;
  std::size_t m_headEnd = 0;  // the offset just after the blank line
  bool m_chunked = false;
  std::size_t m_contentLength = 0;
  std::size_t m_chunkAt = 0;  // chunked: where the next chunk line starts
  bool m_lastChunk = false;
  bool m_expectsContinue = false;
  std::size_t m_expectBegin = 0;
  std::size_t m_expectEnd = 0;
};

}  // namespace server
}  // namespace vela

#endif
