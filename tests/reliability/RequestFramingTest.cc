// Where a request ends in the bytes of a connection, and what is refused
// before it is buffered further, as the server's socket shows it: one table
// of byte streams, each sent whole and also one byte at a time, with the
// answer expected. The server's request body cap is 32 bytes here; its head
// limit (8 KiB) is the service's own.

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>

#include "CimServer.h"
#include "ReliabilitySupport.h"

namespace reliability_test {
namespace {

// Longer than the longest head the server takes.
const std::string kOverHead(20000, 'a');
const std::string kHead = "POST /cimom HTTP/1.1\r\nHost: h\r\n";

// What a stream gets: kServed, one answer for each request it holds, from
// the handler (the request was framed whole, whatever the handler made of
// it); kWaiting, no answer yet (the request is not whole); kRefused, the
// status given before the request was taken.
enum class Outcome { kServed, kWaiting, kRefused };

struct FramingCase {
  const char* what;
  std::string bytes;
  Outcome outcome;
  int status;        // kServed: the handler's answer to the first request; kRefused: the refusal
  int requests = 1;  // kServed: the answers expected
};

const FramingCase kCases[] = {
    // No CIM headers: the handler answers 400 with a CIMError header.
    {"a body by Content-Length", kHead + "Content-Length: 5\r\n\r\nhello", Outcome::kServed, 400},
    {"no body", "GET / HTTP/1.1\r\nHost: h\r\n\r\n", Outcome::kServed, 404},
    {"a second request after the first is not part of it",
     kHead + "Content-Length: 2\r\n\r\nhiGET / HTTP/1.1\r\nHost: h\r\n\r\n", Outcome::kServed, 400,
     2},
    {"bare LF line ends", "POST / HTTP/1.1\nHost: h\nContent-Length: 1\n\nx", Outcome::kServed,
     404},
    {"a chunked body with an extension and a trailer",
     kHead + "Transfer-Encoding: chunked\r\n\r\n3;x=y\r\nabc\r\n0\r\nT: v\r\n\r\n",
     Outcome::kServed, 400},
    {"a body still to come", kHead + "Content-Length: 9\r\n\r\nhal", Outcome::kWaiting, 0},
    {"a head still to come", kHead + "Content-Le", Outcome::kWaiting, 0},
    {"a chunk still to come", kHead + "Transfer-Encoding: chunked\r\n\r\n5\r\nab",
     Outcome::kWaiting, 0},
    {"not starting with a method", "\x16\x03\x01 hello\r\n\r\n", Outcome::kRefused, 400},
    {"a request line of two words", "POST /cimom\r\n\r\n", Outcome::kRefused, 400},
    {"M-POST", "M-POST /cimom HTTP/1.1\r\nHost: h\r\n\r\n", Outcome::kRefused, 501},
    {"HTTP/2.0", "POST /cimom HTTP/2.0\r\nHost: h\r\n\r\n", Outcome::kRefused, 505},
    {"a request line over its limit", "POST /" + kOverHead, Outcome::kRefused, 414},
    {"a header line over its limit", kHead + "X: " + kOverHead, Outcome::kRefused, 431},
    {"a header without a colon", kHead + "Broken\r\n\r\n", Outcome::kRefused, 400},
    {"a Content-Length over the limit", kHead + "Content-Length: 33\r\n\r\n", Outcome::kRefused,
     413},
    {"a Content-Length that is no number", kHead + "Content-Length: 1e3\r\n\r\n", Outcome::kRefused,
     400},
    {"two different Content-Lengths", kHead + "Content-Length: 1\r\nContent-Length: 2\r\n\r\nx",
     Outcome::kRefused, 400},
    {"Content-Length and chunked",
     kHead + "Content-Length: 1\r\nTransfer-Encoding: chunked\r\n\r\n", Outcome::kRefused, 400},
    {"chunks over the limit together",
     kHead + "Transfer-Encoding: chunked\r\n\r\n9\r\n123456789\r\n9\r\n123456789\r\n9\r\n"
             "123456789\r\n9\r\n123456789\r\n0\r\n\r\n",
     Outcome::kRefused, 413},
    {"a chunk size that is not hexadecimal", kHead + "Transfer-Encoding: chunked\r\n\r\nzz\r\n",
     Outcome::kRefused, 400},
    {"a chunk longer than its size",
     kHead + "Transfer-Encoding: chunked\r\n\r\n2\r\nabc\r\n0\r\n\r\n", Outcome::kRefused, 400},
    {"a compressed body", kHead + "Content-Encoding: gzip\r\n\r\n", Outcome::kRefused, 415},
    {"a transfer coding other than chunked", kHead + "Transfer-Encoding: gzip\r\n\r\n",
     Outcome::kRefused, 501},
    {"an expectation other than 100-continue", kHead + "Expect: wonders\r\n\r\n", Outcome::kRefused,
     417},
};

class RequestFramingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vela::server::CimServerOptions options;
    options.repositoryUrl = "memory:";
    options.maxRequestBytes = 32;
    m_server.reset(new vela::server::CimServer(options));
    m_port = m_server->start();
  }

  // Sends `bytes` on a new connection, whole or a byte at a time, and
  // checks the answers against `c`.
  void expectOutcome(const FramingCase& c, bool byteByByte) {
    const int fd = connectToLoopback(m_port);
    ASSERT_GE(fd, 0);
    if (byteByByte) {
      for (char byte : c.bytes) {
        if (!sendAll(fd, std::string(1, byte))) break;  // refused and closed early
      }
    } else {
      sendAll(fd, c.bytes);
    }
    HttpReader reader(fd);
    HttpMessage reply;
    switch (c.outcome) {
      case Outcome::kWaiting:
        EXPECT_FALSE(reader.read(reply, true, 500)) << reply.head;
        break;
      case Outcome::kServed:
        for (int i = 0; i < c.requests; ++i) {
          ASSERT_TRUE(reader.read(reply, true, 10000)) << "answer " << i;
          if (i == 0) {
            EXPECT_EQ(reply.status(), c.status) << reply.head;
          }
          // Only the handler answers these: framing refusals carry no CIMError.
          if (reply.status() == 400) {
            EXPECT_NE(reply.header("CIMError"), "") << reply.head;
          }
        }
        break;
      case Outcome::kRefused:
        ASSERT_TRUE(reader.read(reply, true, 10000)) << "no answer";
        EXPECT_EQ(reply.status(), c.status) << reply.head;
        EXPECT_EQ(reply.header("CIMError"), "") << reply.head;
        break;
    }
    ::close(fd);
  }

  std::unique_ptr<vela::server::CimServer> m_server;
  int m_port = 0;
};

TEST_F(RequestFramingTest, EachStreamIsServedOrRefusedWholeAndByteByByte) {
  for (const FramingCase& c : kCases) {
    SCOPED_TRACE(c.what);
    {
      SCOPED_TRACE("whole");
      expectOutcome(c, false);
    }
    SCOPED_TRACE("byte by byte");
    expectOutcome(c, true);
  }
}

}  // namespace
}  // namespace reliability_test
