/*
 * Finds the end of one HTTP request in a growing buffer, keeping its place between calls. examine
 * walks the head line by line, has the request line checked as soon as it is whole, and at the
 * blank line has the headers read for whatever decides the body's length. From then on it waits
 * for a fixed number of bytes or steps through chunks. Each call answers incomplete, complete with
 * a length, or refused with a status. The saved offsets count from the start of the request, so
 * the buffer's front must not move until the request is done and reset is called.
 */
#include "RequestFramer.h"

#include <cctype>
#include <cstring>

namespace vela {
namespace server {

namespace {

// The limit of a chunk-size line (the size in hex and any extensions).
constexpr std::size_t kMaxChunkLineBytes = 1024;

Framing refused(int status, std::string reason) {
  Framing framing;
  framing.kind = Framing::kRefused;
  framing.status = status;
  framing.reason = std::move(reason);
  return framing;
}

Framing complete(std::size_t requestBytes) {
  Framing framing;
  framing.kind = Framing::kComplete;
  framing.requestBytes = requestBytes;
  return framing;
}

// Requires a hexadecimal digit, which the caller checks with isxdigit. 'F' is lowered to 'f' and
// gives 5 + 10 = 15.
std::size_t hexValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::size_t>(c - '0');
  return static_cast<std::size_t>(std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
}

bool isTokenChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) ||
         std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

bool isToken(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!isTokenChar(c)) return false;
  }
  return true;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string trimmed(const std::string& s) {
  const std::size_t begin = s.find_first_not_of(" \t");
  if (begin == std::string::npos) return std::string();
  return s.substr(begin, s.find_last_not_of(" \t") - begin + 1);
}

// The methods the HTTP layer knows; anything else (M-POST included) is
// answered 501, which tells a CIM client to fall back to POST.
bool isServedMethod(const std::string& method) {
  // The comparison is exact, so "post" in lower case is not served either.
  for (const char* known : {"GET", "HEAD", "POST", "PUT", "DELETE", "OPTIONS", "PATCH"}) {
    if (method == known) return true;
  }
  return false;
}

// The line of `buffer` in [begin, end) without its CR LF (or bare LF).
std::string lineAt(const std::string& buffer, std::size_t begin, std::size_t end) {
  std::size_t stop = end;
  if (stop > begin && buffer[stop - 1] == '\n') --stop;
  if (stop > begin && buffer[stop - 1] == '\r') --stop;
  return buffer.substr(begin, stop - begin);
}

}  // namespace

Framing RequestFramer::examine(const std::string& buffer) {
  if (!m_headDone) {
    // Whatever does not start with a method (a TLS handshake sent to the
    // plain port, say) is refused at once rather than waited on.
    if (!buffer.empty() && !isTokenChar(buffer[0])) {
      return refused(400, "the request does not start with a method");
    }
    // m_scanned survives the return, so the next call goes on at the first new byte.
    for (; m_scanned < buffer.size(); ++m_scanned) {
      if (buffer[m_scanned] != '\n') continue;
      const std::size_t end = m_scanned + 1;
      // The length includes the line ending: with a limit of 8192, a request line of 8190
      // characters and CR LF just passes.
      const std::size_t length = end - m_lineStart;
      if (m_lineStart == 0) {
        if (length > m_limits.maxRequestLineBytes) {
          return refused(414, "request line longer than " +
                                  std::to_string(m_limits.maxRequestLineBytes) + " bytes");
        }
        const Framing requestLine = examineRequestLine(buffer, end);
        if (requestLine.kind == Framing::kRefused) return requestLine;
      } else if (lineAt(buffer, m_lineStart, end).empty()) {
        // The break skips the loop's own increment, so the blank line's LF is counted here.
        ++m_scanned;
        const Framing head = examineHead(buffer, end);
        if (head.kind == Framing::kRefused) return head;
        break;
      } else if (++m_lines > m_limits.maxHeaderLines) {
        return refused(431,
                       "more than " + std::to_string(m_limits.maxHeaderLines) + " header lines");
      } else if (length > m_limits.maxHeaderLineBytes) {
        return refused(431, "a header line longer than " +
                                std::to_string(m_limits.maxHeaderLineBytes) + " bytes");
      }
      m_lineStart = end;
    }
    if (!m_headDone) {
      // An unfinished line is measured too; otherwise a client that sends no LF could make the
      // buffer grow without end.
      const std::size_t partial = buffer.size() - m_lineStart;
      if (m_lineStart == 0 && partial > m_limits.maxRequestLineBytes) {
        return refused(414, "request line longer than " +
                                std::to_string(m_limits.maxRequestLineBytes) + " bytes");
      }
      if (m_lineStart > 0 && partial > m_limits.maxHeaderLineBytes) {
        return refused(431, "a header line longer than " +
                                std::to_string(m_limits.maxHeaderLineBytes) + " bytes");
      }
      return Framing();
    }
  }
  if (m_chunked) return examineChunks(buffer);
  // Without a Content-Length the length is 0 and the request ends with its head. With a head of
  // 120 bytes and a length of 30 it is complete at 150; bytes beyond that belong to the next
  // request.
  if (buffer.size() >= m_headEnd + m_contentLength) return complete(m_headEnd + m_contentLength);
  Framing waiting;
  waiting.expectsContinue = m_expectsContinue;
  return waiting;
}

Framing RequestFramer::examineRequestLine(const std::string& buffer, std::size_t end) {
  const std::string requestLine = lineAt(buffer, 0, end);
  const std::size_t first = requestLine.find(' ');
  const std::size_t second = first == std::string::npos ? first : requestLine.find(' ', first + 1);
  if (second == std::string::npos || requestLine.find(' ', second + 1) != std::string::npos) {
    return refused(400, "the request line is not METHOD TARGET VERSION");
  }
  const std::string method = requestLine.substr(0, first);
  // In "POST /cimom HTTP/1.1" the spaces are at 4 and 11, so the target is the 11 - 4 - 1 = 6
  // characters from offset 5.
  const std::string target = requestLine.substr(first + 1, second - first - 1);
  const std::string version = requestLine.substr(second + 1);
  if (!isToken(method) || target.empty()) {
    return refused(400, "the request line is not METHOD TARGET VERSION");
  }
  if (version != "HTTP/1.1" && version != "HTTP/1.0") {
    return version.compare(0, 5, "HTTP/") == 0
               ? refused(505, "HTTP version " + version.substr(5) + " is not served")
               : refused(400, "the request line is not METHOD TARGET VERSION");
  }
  if (!isServedMethod(method)) {
    return refused(501, "method " + method.substr(0, 20) + " is not served");
  }
  return Framing();
}

Framing RequestFramer::examineHead(const std::string& buffer, std::size_t headEnd) {
  // Set before the headers are checked, so after a refusal here the framer must not be asked again
  // without a reset: it would go on to the body.
  m_headDone = true;
  m_headEnd = headEnd;
  const std::size_t requestLineEnd = buffer.find('\n') + 1;
  bool hasLength = false;
  for (std::size_t begin = requestLineEnd; begin < headEnd;) {
    const std::size_t end = buffer.find('\n', begin) + 1;
    const std::string line = lineAt(buffer, begin, end);
    if (line.empty()) break;
    const std::size_t colon = line.find(':');
    // The token test also refuses an empty name, a blank before the colon, and a continuation line
    // that starts with a blank.
    if (colon == std::string::npos || !isToken(line.substr(0, colon))) {
      return refused(400, "a header line is not NAME: VALUE");
    }
    const std::string name = lower(line.substr(0, colon));
    const std::string value = trimmed(line.substr(colon + 1));
    if (name == "content-length") {
      // Eighteen digits stay below 2^64, so stoull cannot overflow or throw. A sign or a list such
      // as "5, 5" fails the digit test.
      if (value.empty() || value.size() > 18 ||
          value.find_first_not_of("0123456789") != std::string::npos) {
        return refused(400, "Content-Length is not a number");
      }
      const std::size_t length = std::stoull(value);
      // Repeating the same length is accepted. hasLength is needed because 0 is a valid length and
      // cannot stand for "none yet".
      if (hasLength && length != m_contentLength) return refused(400, "two Content-Lengths");
      hasLength = true;
      m_contentLength = length;
    } else if (name == "transfer-encoding") {
      if (lower(value) != "chunked") {
        return refused(501, "a Transfer-Encoding other than chunked");
      }
      m_chunked = true;
    } else if (name == "content-encoding") {
      if (!value.empty() && lower(value) != "identity") {
        return refused(415, "a compressed body (Content-Encoding)");
      }
    } else if (name == "expect") {
      if (lower(value) != "100-continue") {
        return refused(417, "an Expect other than 100-continue");
      }
      m_expectsContinue = true;
      m_expectBegin = begin;
      // Includes the line ending, so cutting the range out removes the whole line.
      m_expectEnd = end;
    }
    begin = end;
  }
  // The two could put the end of the request, and so the start of the next one, in different
  // places.
  if (m_chunked && hasLength) return refused(400, "both Content-Length and chunked");
  if (m_contentLength > m_limits.maxBodyBytes) {
    return refused(413, "a body of " + std::to_string(m_contentLength) + " bytes, more than " +
                            std::to_string(m_limits.maxBodyBytes));
  }
  m_chunkAt = headEnd;
  return Framing();
}

Framing RequestFramer::examineChunks(const std::string& buffer) {
  for (;;) {
    const std::size_t lineEnd = buffer.find("\r\n", m_chunkAt);
    // The cap counts the line's CR, as it counts the bytes of a line still
    // arriving: a line is refused however the reads cut it.
    const std::size_t cap = m_lastChunk ? m_limits.maxHeaderLineBytes : kMaxChunkLineBytes;
    // With the cap at 1024, a size line of 1023 bytes and its CR passes, and one byte more is
    // refused.
    const std::size_t lineBytes = lineEnd == std::string::npos ? buffer.size() - m_chunkAt
                                                               : lineEnd + 1 - m_chunkAt;
    if (lineBytes > cap) return refused(400, "a chunk line too long");
    if (lineEnd == std::string::npos) {
      Framing waiting;
      waiting.expectsContinue = m_expectsContinue;
      return waiting;
    }
    if (m_lastChunk) {  // trailer lines, up to an empty one
      if (lineEnd == m_chunkAt) return complete(lineEnd + 2);
      // Trailer lines add to the count of the head's lines, so both share one limit. Moving
      // m_chunkAt past the line keeps a later call from counting it twice.
      if (++m_lines > m_limits.maxHeaderLines) {
        return refused(431,
                       "more than " + std::to_string(m_limits.maxHeaderLines) + " header lines");
      }
      m_chunkAt = lineEnd + 2;
      continue;
    }
    std::size_t digits = m_chunkAt;
    std::size_t size = 0;
    while (digits < lineEnd && std::isxdigit(static_cast<unsigned char>(buffer[digits]))) {
      // Fifteen hex digits stay below 2^60, so neither size nor the sum for `next` can overflow.
      // Leading zeros count as digits.
      if (digits - m_chunkAt >= 15) return refused(413, "a chunk larger than the limit");
      size = size * 16 + hexValue(buffer[digits]);
      ++digits;
    }
    // Anything after a semicolon is an extension and is ignored: "1a;x" means 26 bytes.
    if (digits == m_chunkAt || (digits < lineEnd && buffer[digits] != ';')) {
      return refused(400, "a chunk size is not hexadecimal");
    }
    // The last chunk has no data. In "0\r\n\r\n" the next round finds an empty trailer line at
    // once and completes the request.
    if (size == 0) {
      m_lastChunk = true;
      m_chunkAt = lineEnd + 2;
      continue;
    }
    // The body is counted as sent, chunk lines included: the buffer holds
    // that much.
    const std::size_t next = lineEnd + 2 + size + 2;
    if (next - m_headEnd > m_limits.maxBodyBytes) {
      return refused(
          413, "a chunked body of more than " + std::to_string(m_limits.maxBodyBytes) + " bytes");
    }
    // Tested after the limit, so an oversized chunk is refused on its size line, before its data
    // arrives. m_chunkAt stays put while waiting, and the next call reads the size line again.
    if (buffer.size() < next) {
      Framing waiting;
      waiting.expectsContinue = m_expectsContinue;
      return waiting;
    }
    if (buffer.compare(next - 2, 2, "\r\n") != 0) return refused(400, "a chunk overruns its size");
    m_chunkAt = next;
  }
}

}  // namespace server
}  // namespace vela
