/*
 * Builds HTTP/1.1 requests as plain strings and sends them over loopback, so a test decides the
 * exact bytes. A caller composes headers, turns them into a request with requestBytes, and hands
 * that to exchange, which uses a new connection for each call and closes it after one reply.
 */
#include "RawHttp.h"

#include <unistd.h>

#include "ReliabilitySupport.h"
#include "types/Text.h"

namespace reliability_test {

namespace {

bool framed(const HeaderList& headers) {
  for (const auto& header : headers) {
    const std::string name = cim::text::lowerAscii(header.first);
    if (name == "content-length" || name == "transfer-encoding") return true;
  }
  return false;
}

}  // namespace

std::string basicAuthorization(const std::string& user, const std::string& password) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const std::string in = user + ":" + password;
  std::string out;
  // Base64 by hand: three bytes become four 6-bit digits, with = for missing bytes. The input a:b
  // gives 24, 19, 41, 34, or YTpi; a: alone gives YTo=.
  for (std::size_t i = 0; i < in.size(); i += 3) {
    unsigned value = static_cast<unsigned char>(in[i]) << 16;
    if (i + 1 < in.size()) value |= static_cast<unsigned char>(in[i + 1]) << 8;
    if (i + 2 < in.size()) value |= static_cast<unsigned char>(in[i + 2]);
    out += kDigits[(value >> 18) & 63];
    out += kDigits[(value >> 12) & 63];
    out += i + 1 < in.size() ? kDigits[(value >> 6) & 63] : '=';
    out += i + 2 < in.size() ? kDigits[value & 63] : '=';
  }
  return "Basic " + out;
}

std::string requestBytes(const std::string& method, const std::string& target,
                         const HeaderList& headers, const std::string& body) {
  std::string bytes = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  for (const auto& header : headers) bytes += header.first + ": " + header.second + "\r\n";
  // A length or transfer encoding set by the caller stands as given, even when it does not fit the
  // body.
  if (!framed(headers)) bytes += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  return bytes + "\r\n" + body;
}

bool exchange(int port, const std::string& bytes, HttpMessage& reply, int timeoutMs) {
  const int fd = connectToLoopback(port);
  if (fd < 0) return false;
  // The server may answer and close before it read everything (a 413):
  // a failed write is no failure, the reply decides.
  sendAll(fd, bytes);
  HttpReader reader(fd);
  const bool answered = reader.read(reply, /*isReply=*/true, timeoutMs);
  ::close(fd);
  return answered;
}

}  // namespace reliability_test
