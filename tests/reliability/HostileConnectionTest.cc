// Attacks that work through connections rather than single requests: a slow
// sender holding connections open, hundreds of idle connections, a stream of
// wrong passwords. While each goes on, and after it, a well-behaved client
// is served, and the server's memory stays bounded. VELA_LONG=1 uses 500
// slow senders and 1000 idle connections instead of 64 and 400.

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "HostileServer.h"
#include "RawHttp.h"
#include "ReliabilitySupport.h"

namespace reliability_test {
namespace {

// Far more than the server's request and keep-alive times (HostileServer).
constexpr int kPatienceMs = 15000;

// VELA_LONG=1 runs the attacks with many more connections.
bool longRun() { return std::getenv("VELA_LONG") != nullptr; }

// Connections opened to `port`, closed at destruction.
class Connections {
 public:
  Connections(int port, int count) {
    for (int i = 0; i < count; ++i) {
      const int fd = connectToLoopback(port);
      if (fd >= 0) m_fds.push_back(fd);
    }
  }
  ~Connections() {
    for (int fd : m_fds) ::close(fd);
  }
  const std::vector<int>& fds() const { return m_fds; }

 private:
  std::vector<int> m_fds;
};

// Sends `prefix` on every connection, then one more byte of a header line
// on each every `pauseMs`, never finishing the request, until stopped.
class SlowSender {
 public:
  SlowSender(const Connections& connections, std::string prefix, int pauseMs)
      : m_thread([this, &connections, prefix, pauseMs] {
          for (int fd : connections.fds()) sendAll(fd, prefix);
          while (!m_stop) {
            for (int fd : connections.fds()) sendAll(fd, "x");
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
          }
        }) {}
  ~SlowSender() { stop(); }
  void stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
  }

 private:
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

TEST(HostileConnectionTest, SlowSendersDoNotStarveOtherClients) {
  HostileServer server;
  const long residentBefore = residentKiB();
  for (const char* prefix : {"POST /cimom HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ",
                             "POST /cimom HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 4096\r\n"
                             "\r\n<?xml "}) {
    SCOPED_TRACE(prefix);
    {
      const std::size_t count = longRun() ? 500 : 64;
      Connections attackers(server.port(), static_cast<int>(count));
      ASSERT_EQ(attackers.fds().size(), count);
      SlowSender sender(attackers, prefix, 200);
      for (int i = 0; i < 3; ++i) EXPECT_EQ(server.serveNormalClient(), "") << "during, " << i;
      sender.stop();
      // Each slow request runs out of time: 408, and the connection closes.
      int timedOut = 0;
      for (int fd : attackers.fds()) {
        HttpReader reader(fd);
        HttpMessage reply;
        if (reader.read(reply, true, kPatienceMs) && reply.status() == 408) ++timedOut;
      }
      EXPECT_EQ(timedOut, static_cast<int>(count));
    }
    EXPECT_EQ(server.serveNormalClient(), "") << "after";
  }
  EXPECT_LT(residentKiB() - residentBefore, kResidentGrowthBoundKiB);
}

TEST(HostileConnectionTest, HundredsOfIdleConnectionsDoNotStarveOtherClients) {
  HostileServer server;
  const long residentBefore = residentKiB();
  {
    const std::size_t count = longRun() ? 1000 : 400;
    Connections idle(server.port(), static_cast<int>(count));
    ASSERT_EQ(idle.fds().size(), count);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(server.serveNormalClient(), "") << "during, " << i;
    // The server closes them once they were idle for its keep-alive time.
    int closed = 0;
    for (int fd : idle.fds()) {
      if (waitReadable(fd, kPatienceMs) && peerClosed(fd)) ++closed;
    }
    EXPECT_EQ(closed, static_cast<int>(count));
  }
  EXPECT_EQ(server.serveNormalClient(), "") << "after";
  EXPECT_LT(residentKiB() - residentBefore, kResidentGrowthBoundKiB);
}

TEST(HostileConnectionTest, WrongPasswordsManyTimesAreEachRefusedAndTheRightOneStillWorks) {
  HostileServer server;
  const long residentBefore = residentKiB();
  for (int i = 0; i < 300; ++i) {
    HttpMessage reply;
    const std::string guess = "guess-" + std::to_string(i);
    ASSERT_TRUE(exchange(server.port(),
                         requestBytes("POST", "/cimom",
                                      {{"Authorization", basicAuthorization(kAdmin, guess)},
                                       {"CIMOperation", "MethodCall"},
                                       {"CIMMethod", "EnumerateInstanceNames"},
                                       {"CIMObject", "root%2Fcimv2"}},
                                      "<x/>"),
                         reply));
    ASSERT_EQ(reply.status(), 401) << reply.head;
  }
  EXPECT_EQ(server.serveNormalClient(), "");
  EXPECT_LT(residentKiB() - residentBefore, kResidentGrowthBoundKiB);
}

}  // namespace
}  // namespace reliability_test

namespace reliability_test {
namespace {

TEST(HostileConnectionTest, AServerOutOfDescriptorsServesAgainOnceTheyAreFreed) {
  const char kPrlimit[] = "/usr/bin/prlimit";
  if (::access(kPrlimit, X_OK) != 0) GTEST_SKIP() << kPrlimit << " is missing";
  TemporaryDirectory scratch;
  // 64 descriptors: the server runs out long before the clients do.
  ChildProcess server(
      kPrlimit,
      {"--nofile=64:64", VELA_CIMSERVER_PATH, "--repository",
       "memory:?mof=" + std::string(VELA_SOURCE_DIR) + "/tests/reliability/fixtures/records.mof",
       "--port", "0"},
      scratch.file("log"));
  const int port = server.waitForListeningPort();
  ASSERT_GT(port, 0) << readFile(scratch.file("log"));
  const std::string names = requestBytes("POST", "/cimom",
                                         {{"CIMOperation", "MethodCall"},
                                          {"CIMMethod", "EnumerateInstanceNames"},
                                          {"CIMObject", "root%2Fcimv2"}},
                                         "<?xml version=\"1.0\"?><CIM CIMVERSION=\"2.0\" "
                                         "DTDVERSION=\"2.0\"><MESSAGE ID=\"1\" "
                                         "PROTOCOLVERSION=\"1.0\"><SIMPLEREQ><IMETHODCALL "
                                         "NAME=\"EnumerateInstanceNames\"><LOCALNAMESPACEPATH>"
                                         "<NAMESPACE NAME=\"root\"/><NAMESPACE NAME=\"cimv2\"/>"
                                         "</LOCALNAMESPACEPATH><IPARAMVALUE NAME=\"ClassName\">"
                                         "<CLASSNAME NAME=\"Vela_Record\"/></IPARAMVALUE>"
                                         "</IMETHODCALL></SIMPLEREQ></MESSAGE></CIM>");
  {
    Connections held(port, 100);
    ASSERT_EQ(held.fds().size(), 100u);
    bool exhausted = false;
    for (int i = 0; i < 500 && !exhausted; ++i) {
      exhausted =
          readFile(scratch.file("log")).find("out of file descriptors") != std::string::npos;
      if (!exhausted) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(exhausted) << "the server never ran out of descriptors";
  }
  HttpMessage reply;
  bool served = false;
  for (int attempt = 0; attempt < 50 && !served; ++attempt) {
    served = exchange(port, names, reply, kPatienceMs) && reply.status() == 200;
    if (!served) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(served) << reply.head;
}

}  // namespace
}  // namespace reliability_test
