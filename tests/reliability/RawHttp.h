#ifndef VELA_TESTS_RELIABILITY_RAWHTTP_H
#define VELA_TESTS_RELIABILITY_RAWHTTP_H

// HTTP as a hostile client writes it: requests built byte by byte, sent on a
// raw loopback connection, and the server's answer read whole (or its
// absence noticed).

#include <string>
#include <utility>
#include <vector>

#include "ReliabilitySupport.h"

namespace reliability_test {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// "Basic " and the base64 of user:password.
std::string basicAuthorization(const std::string& user, const std::string& password);

// The bytes of a request: start line, `headers` in order, a Host header and
// a Content-Length for `body` (unless `headers` frames the body itself with
// Content-Length or Transfer-Encoding).
std::string requestBytes(const std::string& method, const std::string& target,
                         const HeaderList& headers, const std::string& body);

// Sends `bytes` on a new connection to 127.0.0.1:`port` and reads one reply.
// Returns false when there was none within `timeoutMs` (the connection was
// refused, closed or reset first, or the time ran out).
bool exchange(int port, const std::string& bytes, HttpMessage& reply, int timeoutMs = 20000);

}  // namespace reliability_test

#endif
