// Where a request ends in the bytes of a connection, and what is refused
// before it is buffered further: one table of byte streams, each fed whole
// and also one byte at a time, with the outcome expected.

#include <gtest/gtest.h>

#include <string>

#include "RequestFramer.h"

namespace {

using vela::server::Framing;
using vela::server::FramingLimits;
using vela::server::RequestFramer;

// Limits small enough for short literals to cross them: a Content-Length of 33 is one over the
// body limit, and a run of 80 letters is over either line limit.
FramingLimits smallLimits() {
  FramingLimits limits;
  limits.maxRequestLineBytes = 64;
  limits.maxHeaderLineBytes = 64;
  limits.maxHeaderLines = 4;
  limits.maxBodyBytes = 32;
  return limits;
}

// Its Host line counts towards the four header lines allowed, so the case that adds A, B, C and D
// arrives at five.
const std::string kHead = "POST /cimom HTTP/1.1\r\nHost: h\r\n";

// One stream and its expected outcome; `after` and `status` are compared only for the kinds named
// beside them, and stay empty or 0 in the other rows.
struct FramingCase {
  const char* what;
  std::string bytes;
  Framing::Kind kind;
  std::string after;  // kComplete: the bytes of `bytes` that follow the request
  int status;         // kRefused
};

// Several refused streams stop before the blank line, or even before the end of the current line,
// so the refusal has to come from the bytes so far and not from a finished head. Chunk sizes are
// hexadecimal: the chunk announced as 40 is 64 bytes, over the limit of 32, and is refused with
// none of its data present.
const FramingCase kCases[] = {
    {"a body by Content-Length", kHead + "Content-Length: 5\r\n\r\nhello", Framing::kComplete, "",
     0},
    {"no body", "GET / HTTP/1.1\r\n\r\n", Framing::kComplete, "", 0},
    {"a second request after the first is not part of it",
     kHead + "Content-Length: 2\r\n\r\nhiGET / HTTP/1.1\r\n\r\n", Framing::kComplete,
     "GET / HTTP/1.1\r\n\r\n", 0},
    {"bare LF line ends", "POST / HTTP/1.1\nContent-Length: 1\n\nx", Framing::kComplete, "", 0},
    {"a chunked body with an extension and a trailer",
     kHead + "Transfer-Encoding: chunked\r\n\r\n3;x=y\r\nabc\r\n0\r\nT: v\r\n\r\nnext",
     Framing::kComplete, "next", 0},
    {"a body still to come", kHead + "Content-Length: 9\r\n\r\nhal", Framing::kIncomplete, "", 0},
    {"a head still to come", kHead + "Content-Le", Framing::kIncomplete, "", 0},
    {"a chunk still to come", kHead + "Transfer-Encoding: chunked\r\n\r\n5\r\nab",
     Framing::kIncomplete, "", 0},
    {"not starting with a method", "\x16\x03\x01 hello", Framing::kRefused, "", 400},
    {"a request line of two words", "POST /cimom\r\n\r\n", Framing::kRefused, "", 400},
    {"M-POST", "M-POST /cimom HTTP/1.1\r\n", Framing::kRefused, "", 501},
    {"HTTP/2.0", "POST /cimom HTTP/2.0\r\n", Framing::kRefused, "", 505},
    {"a request line over its limit", "POST /" + std::string(80, 'a'), Framing::kRefused, "", 414},
    {"a header line over its limit", kHead + "X: " + std::string(80, 'a'), Framing::kRefused, "",
     431},
    {"too many header lines", kHead + "A: 1\r\nB: 2\r\nC: 3\r\nD: 4\r\n", Framing::kRefused, "",
     431},
    {"a header without a colon", kHead + "Broken\r\n\r\n", Framing::kRefused, "", 400},
    {"a Content-Length over the limit", kHead + "Content-Length: 33\r\n\r\n", Framing::kRefused, "",
     413},
    {"a Content-Length that is no number", kHead + "Content-Length: 1e3\r\n\r\n", Framing::kRefused,
     "", 400},
    {"two different Content-Lengths", kHead + "Content-Length: 1\r\nContent-Length: 2\r\n\r\n",
     Framing::kRefused, "", 400},
    {"Content-Length and chunked",
     kHead + "Content-Length: 1\r\nTransfer-Encoding: chunked\r\n\r\n", Framing::kRefused, "", 400},
    {"a chunk over the limit", kHead + "Transfer-Encoding: chunked\r\n\r\n40\r\n",
     Framing::kRefused, "", 413},
    {"chunks over the limit together",
     kHead + "Transfer-Encoding: chunked\r\n\r\n9\r\n123456789\r\n9\r\n123456789\r\n9\r\n",
     Framing::kRefused, "", 413},
    {"a chunk size that is not hexadecimal", kHead + "Transfer-Encoding: chunked\r\n\r\nzz\r\n",
     Framing::kRefused, "", 400},
    {"a chunk longer than its size",
     kHead + "Transfer-Encoding: chunked\r\n\r\n2\r\nabc\r\n0\r\n\r\n", Framing::kRefused, "", 400},
    {"a chunk line over its limit, arriving whole",
     kHead + "Transfer-Encoding: chunked\r\n\r\n1;" + std::string(1100, 'x') + "\r\na\r\n0\r\n\r\n",
     Framing::kRefused, "", 400},
    {"a trailer line over its limit, arriving whole",
     kHead + "Transfer-Encoding: chunked\r\n\r\n0\r\nT: " + std::string(80, 'a') + "\r\n\r\n",
     Framing::kRefused, "", 400},
    {"a compressed body", kHead + "Content-Encoding: gzip\r\n\r\n", Framing::kRefused, "", 415},
    {"a transfer coding other than chunked", kHead + "Transfer-Encoding: gzip\r\n\r\n",
     Framing::kRefused, "", 501},
    {"an expectation other than 100-continue", kHead + "Expect: wonders\r\n\r\n", Framing::kRefused,
     "", 417},
};

// The length of the request is derived from what follows it: where an 18-byte GET comes after the
// first request, requestBytes must be the stream's size less 18. For kIncomplete the kind alone is
// compared.
void expectOutcome(const FramingCase& c, const Framing& framing) {
  EXPECT_EQ(framing.kind, c.kind) << framing.reason;
  if (c.kind == Framing::kComplete) {
    EXPECT_EQ(framing.requestBytes, c.bytes.size() - c.after.size());
  }
  if (c.kind == Framing::kRefused) {
    EXPECT_EQ(framing.status, c.status) << framing.reason;
  }
}

TEST(RequestFramerTest, EachStreamFramesOrIsRefusedWholeAndByteByByte) {
  for (const FramingCase& c : kCases) {
    SCOPED_TRACE(c.what);
    {
      SCOPED_TRACE("whole");
      // Each pass has its own framer, because one keeps its progress between calls to examine().
      RequestFramer framer(smallLimits());
      expectOutcome(c, framer.examine(c.bytes));
    }
    SCOPED_TRACE("byte by byte");
    RequestFramer framer(smallLimits());
    std::string received;
    Framing framing;
    for (char byte : c.bytes) {
      received += byte;
      // examine() is given everything received so far, not just the new byte, so the offsets it
      // reports count from the start of the request.
      framing = framer.examine(received);
      // The first decision ends the feeding. A complete request is therefore judged before any
      // byte of `after` arrives, and one declared complete too early shows up as a wrong
      // requestBytes.
      if (framing.kind != Framing::kIncomplete) break;
    }
    expectOutcome(c, framing);
  }
}

// With the head whole and the four body bytes outstanding, the framer must say that the client
// awaits a go-ahead, and where the Expect line lies.
TEST(RequestFramerTest, AnExpectationIsReportedBeforeTheBodyWithItsLine) {
  const std::string expect = "Expect: 100-continue\r\n";
  const std::string head = kHead + expect + "Content-Length: 4\r\n\r\n";
  RequestFramer framer(smallLimits());
  const Framing waiting = framer.examine(head);
  EXPECT_EQ(waiting.kind, Framing::kIncomplete);
  EXPECT_TRUE(waiting.expectsContinue);
  EXPECT_EQ(
      head.substr(framer.expectLineBegin(), framer.expectLineEnd() - framer.expectLineBegin()),
      expect);
  // The same framer goes on with the longer buffer, which still begins with the head it has
  // already examined.
  EXPECT_EQ(framer.examine(head + "body").kind, Framing::kComplete);
}

TEST(RequestFramerTest, ResetFramesTheNextRequestOfTheConnection) {
  RequestFramer framer(smallLimits());
  const std::string first = kHead + "Content-Length: 1\r\n\r\nx";
  ASSERT_EQ(framer.examine(first).kind, Framing::kComplete);
  // After reset() the next buffer must start at the next request: the 18 expected below counts
  // from the first byte of the GET, with nothing carried over from `first`.
  framer.reset();
  EXPECT_TRUE(framer.fresh());
  const Framing second = framer.examine("GET / HTTP/1.0\r\n\r\n");
  EXPECT_EQ(second.kind, Framing::kComplete);
  EXPECT_EQ(second.requestBytes, 18u);
}

}  // namespace
