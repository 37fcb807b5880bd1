// The server's connection handling as a client meets it on the wire:
// requests pipelined or split across writes, "Expect: 100-continue", the
// time a request and an idle connection are given, and the connection cap.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CimServer.h"
#include "RawHttp.h"
#include "Records.h"
#include "ReliabilitySupport.h"
#include "xml/CIMXMLCodec.h"

namespace reliability_test {
namespace {

// What the server may take to act on a deadline of one second, at most.
constexpr int kPatienceMs = 10000;

// The CIM headers name the same method and namespace as the encoded body, with the slash in
// CIMObject written %2F. A test recognises its reply by the message id.
std::string namesRequest(const std::string& messageId, const HeaderList& extra = {}) {
  cim::xml::OperationRequest call;
  call.op = cim::xml::Operation::EnumerateInstanceNames;
  call.messageId = messageId;
  call.nameSpace = "root/cimv2";
  call.className = kRecordClass;
  HeaderList headers = {{"CIMOperation", "MethodCall"},
                        {"CIMMethod", "EnumerateInstanceNames"},
                        {"CIMObject", "root%2Fcimv2"}};
  headers.insert(headers.end(), extra.begin(), extra.end());
  return requestBytes("POST", "/cimom", headers, cim::xml::encodeRequest(call));
}

// The 12 is the length of the searched text, so MESSAGE ID="7" gives 7. Without that text the
// result is empty, which matches no id sent here.
std::string messageIdOf(const HttpMessage& reply) {
  const std::string body = reply.content();
  const std::size_t at = body.find("MESSAGE ID=\"");
  if (at == std::string::npos) return "";
  return body.substr(at + 12, body.find('"', at + 12) - at - 12);
}

class FrontDoorTest : public ::testing::Test {
 protected:
  // Makes and starts a server with one-second limits, then records its port. Calling it again
  // replaces the server that SetUp started, and later connections go to the new port.
  void startServer(std::size_t maxConnections = 1024) {
    vela::server::CimServerOptions options;
    options.repositoryUrl =
        "memory:?mof=" + std::string(VELA_SOURCE_DIR) + "/tests/reliability/fixtures/records.mof";
    options.keepAliveSeconds = 1;
    options.requestSeconds = 1;
    options.maxConnections = maxConnections;
    m_server.reset(new vela::server::CimServer(options));
    m_port = m_server->start();
  }
  void SetUp() override { startServer(); }

  // The descriptor is kept for TearDown to close, so a test must not close it itself. A failed
  // connect returns a negative value and is not kept.
  int connect() {
    const int fd = connectToLoopback(m_port);
    if (fd >= 0) m_fds.push_back(fd);
    return fd;
  }
  void TearDown() override {
    for (int fd : m_fds) ::close(fd);
  }

  std::unique_ptr<vela::server::CimServer> m_server;
  int m_port = 0;
  std::vector<int> m_fds;
};

TEST_F(FrontDoorTest, PipelinedRequestsAreAnsweredInOrderOnOneConnection) {
  const int fd = connect();
  // All three are written before a reply is read; the differing ids prove the order.
  ASSERT_TRUE(sendAll(fd, namesRequest("1") + namesRequest("2") + namesRequest("3")));
  HttpReader reader(fd);
  for (const char* id : {"1", "2", "3"}) {
    HttpMessage reply;
    ASSERT_TRUE(reader.read(reply, true, kPatienceMs)) << id;
    EXPECT_EQ(reply.status(), 200);
    EXPECT_EQ(messageIdOf(reply), id);
  }
}

TEST_F(FrontDoorTest, ARequestSentInPiecesIsServedWhenWhole) {
  const int fd = connect();
  const std::string request = namesRequest("7");
  // The 97-byte steps pay no heed to where lines or the head end. The pauses must add up to less
  // than the one-second request time: 970 bytes would take 10 pieces and about 20 ms.
  for (std::size_t at = 0; at < request.size(); at += 97) {
    ASSERT_TRUE(sendAll(fd, request.substr(at, 97)));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  HttpReader reader(fd);
  HttpMessage reply;
  ASSERT_TRUE(reader.read(reply, true, kPatienceMs));
  EXPECT_EQ(reply.status(), 200);
  EXPECT_EQ(messageIdOf(reply), "7");
}

TEST_F(FrontDoorTest, AnExpectationOfContinueIsMetBeforeTheBodyIsSent) {
  const int fd = connect();
  const std::string request = namesRequest("8", {{"Expect", "100-continue"}});
  // The 4 steps past the blank line, so the first write is the whole head and the body is held
  // back until the 100 has come.
  const std::size_t headEnd = request.find("\r\n\r\n") + 4;
  ASSERT_TRUE(sendAll(fd, request.substr(0, headEnd)));
  HttpReader reader(fd);
  HttpMessage interim;
  ASSERT_TRUE(reader.read(interim, true, kPatienceMs));
  EXPECT_EQ(interim.status(), 100);
  ASSERT_TRUE(sendAll(fd, request.substr(headEnd)));
  HttpMessage reply;
  ASSERT_TRUE(reader.read(reply, true, kPatienceMs));
  EXPECT_EQ(reply.status(), 200);
  EXPECT_EQ(messageIdOf(reply), "8");
}

TEST_F(FrontDoorTest, ARequestThatDoesNotArriveInTimeGets408AndTheConnectionCloses) {
  const int fd = connect();
  // The head lacks its closing blank line, so the request stays incomplete until the server's time
  // for it runs out.
  ASSERT_TRUE(sendAll(fd, "POST /cimom HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
  HttpReader reader(fd);
  HttpMessage reply;
  ASSERT_TRUE(reader.read(reply, true, kPatienceMs));
  EXPECT_EQ(reply.status(), 408);
  EXPECT_EQ(reply.header("Connection"), "close");
  // The close may arrive after the reply, so wait for it before testing for it.
  EXPECT_TRUE(waitReadable(fd, kPatienceMs));
  EXPECT_TRUE(peerClosed(fd));
}

TEST_F(FrontDoorTest, AnIdleConnectionIsClosedByTheServer) {
  const int fd = connect();
  ASSERT_TRUE(waitReadable(fd, kPatienceMs)) << "still open";
  EXPECT_TRUE(peerClosed(fd));
}

TEST_F(FrontDoorTest, ConnectionsBeyondTheCapAre503UntilOthersClose) {
  startServer(/*maxConnections=*/3);
  std::vector<int> held;
  for (int i = 0; i < 3; ++i) {
    // These bypass connect() because the test closes them itself; TearDown would otherwise close
    // the same numbers a second time.
    held.push_back(connectToLoopback(m_port));
    ASSERT_GE(held.back(), 0);
  }
  // The server counts a connection once it has accepted it: this request
  // makes sure the three are.
  HttpMessage reply;
  for (int fd : held) {
    ASSERT_TRUE(sendAll(fd, namesRequest("9")));
    HttpReader reader(fd);
    ASSERT_TRUE(reader.read(reply, true, kPatienceMs));
    ASSERT_EQ(reply.status(), 200);
  }
  // This must come before the held connections reach their one-second idle limit, which would make
  // room for a fourth.
  ASSERT_TRUE(exchange(m_port, namesRequest("10"), reply, kPatienceMs));
  EXPECT_EQ(reply.status(), 503);
  for (int fd : held) ::close(fd);
  bool served = false;
  // The server may notice the closes with a delay, so a refused or failed exchange is tried again,
  // with at most 100 pauses of 20 ms, or 2 seconds.
  for (int attempt = 0; attempt < 100 && !served; ++attempt) {
    served = exchange(m_port, namesRequest("11"), reply, kPatienceMs) && reply.status() == 200;
    if (!served) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(served) << "connections closed by their clients still count";
}

}  // namespace
}  // namespace reliability_test
