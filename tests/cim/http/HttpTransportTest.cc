// The HTTP transport against raw loopback servers that answer exactly as a
// case needs: the request it sends, connection reuse, timeouts, refused
// connections, and the mapping of every failure to its kind, with messages
// that name the operation and the server but never the password.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <mutex>
#include <string>
#include <vector>

#include "RawServer.h"
#include "TemporaryDirectory.h"
#include "http/HttpTransport.h"
#include "http/Url.h"
#include "vela/cim/Exception.h"

namespace {

using cim::ClientOptions;
using cim::TransportException;
using cim::http::HttpTransport;
using cim::http::parseUrl;
using vela_test::RawServer;
using vela_test::readRequest;
using vela_test::sendAll;
using vela_test::waitForClose;

const char kPassword[] = "pw-Zq8!";  // percent-encoded in URLs below as pw-Zq8%21

std::string okReply(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Type: application/xml; charset=utf-8\r\n"
         "content-length: " +
         std::to_string(body.size()) + "\r\nCIMOperation: MethodResponse\r\n\r\n" + body;
}

// Answers every request on a connection with `reply`, keeping it open.
std::function<void(int)> answerAlways(std::string reply) {
  return [reply](int fd) {
    while (!readRequest(fd).empty()) {
      if (!sendAll(fd, reply)) return;
    }
  };
}

std::string urlFor(const RawServer& server) {
  return "http://admin:pw-Zq8%21@127.0.0.1:" + std::to_string(server.port());
}

std::string headerValue(const std::string& request, const std::string& name) {
  const std::string key = "\r\n" + name + ": ";
  const std::size_t at = request.find(key);
  if (at == std::string::npos) return "<absent>";
  const std::size_t begin = at + key.size();
  return request.substr(begin, request.find("\r\n", begin) - begin);
}

TEST(HttpTransportTest, SendsTheCimOperationRequest) {
  std::string seen;
  std::mutex mutex;
  RawServer server([&](int fd) {
    const std::string request = readRequest(fd);
    {
      std::lock_guard<std::mutex> lock(mutex);
      seen = request;
    }
    sendAll(fd, okReply("<reply/>"));
    waitForClose(fd);
  });
  HttpTransport transport(parseUrl(urlFor(server)), ClientOptions());
  EXPECT_EQ(transport.post("GetInstance", "root/cimv2", "<request/>"), "<reply/>");

  std::lock_guard<std::mutex> lock(mutex);
  EXPECT_EQ(seen.substr(0, seen.find("\r\n")), "POST /cimom HTTP/1.1");
  EXPECT_EQ(headerValue(seen, "Content-Type"), "application/xml; charset=\"utf-8\"");
  EXPECT_EQ(headerValue(seen, "CIMOperation"), "MethodCall");
  EXPECT_EQ(headerValue(seen, "CIMMethod"), "GetInstance");
  EXPECT_EQ(headerValue(seen, "CIMObject"), "root%2Fcimv2");
  EXPECT_EQ(headerValue(seen, "Content-Length"), "10");
  EXPECT_EQ(headerValue(seen, "Expect"), "<absent>");
  // admin:pw-Zq8!
  EXPECT_EQ(headerValue(seen, "Authorization"), "Basic YWRtaW46cHctWnE4IQ==");
  EXPECT_EQ(seen.substr(seen.find("\r\n\r\n") + 4), "<request/>");
}

// The transport keeps the header lists it built: every request must still
// name its own method and namespace, whatever came before it, with more
// pairs of them than it keeps.
TEST(HttpTransportTest, EachRequestCarriesItsOwnMethodAndNamespace) {
  std::vector<std::string> seen;
  std::mutex mutex;
  RawServer server([&](int fd) {
    for (std::string request = readRequest(fd); !request.empty(); request = readRequest(fd)) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        seen.push_back(headerValue(request, "CIMMethod") + " " + headerValue(request, "CIMObject") +
                       " " + headerValue(request, "Expect"));
      }
      if (!sendAll(fd, okReply("<ok/>"))) return;
    }
  });
  HttpTransport transport(parseUrl(urlFor(server)), ClientOptions());
  std::vector<std::string> expected;
  const auto post = [&](const std::string& method, const std::string& nameSpace,
                        const std::string& encoded) {
    EXPECT_EQ(transport.post(method, nameSpace, "<r/>"), "<ok/>");
    expected.push_back(method + " " + encoded + " <absent>");
  };
  for (int round = 0; round < 2; ++round) {
    post("GetInstance", "root/cimv2", "root%2Fcimv2");
    post("EnumerateInstanceNames", "root/cimv2", "root%2Fcimv2");
    post("GetInstance", "root/assoc", "root%2Fassoc");
    for (int i = 0; i < 20; ++i) {
      post("References", "ns/" + std::to_string(i), "ns%2F" + std::to_string(i));
    }
    post("GetInstance", "root/cimv2", "root%2Fcimv2");
  }
  std::lock_guard<std::mutex> lock(mutex);
  EXPECT_EQ(seen, expected);
}

struct CredentialCase {
  const char* what;
  const char* userInfo;  // in the URL, "" for none
  const char* optionUser;
  const char* optionPassword;
  const char* authorization;
};

const CredentialCase kCredentials[] = {
    {"none anywhere", "", "", "", "<absent>"},
    {"from the URL", "u%20x:p%40ss@", "", "", "Basic dSB4OnBAc3M="},               // "u x:p@ss"
    {"options replace both", "url:urlpw@", "opt", "optpw", "Basic b3B0Om9wdHB3"},  // opt:optpw
    {"option user, URL password", "url:urlpw@", "opt", "", "Basic b3B0OnVybHB3"},  // opt:urlpw
    {"options alone", "", "opt", "optpw", "Basic b3B0Om9wdHB3"},
    {"user without password", "solo@", "", "", "Basic c29sbzo="},  // "solo:"
};

TEST(HttpTransportTest, CredentialsFromOptionsTakePrecedence) {
  for (const CredentialCase& c : kCredentials) {
    SCOPED_TRACE(c.what);
    std::string seen;
    std::mutex mutex;
    RawServer server([&](int fd) {
      const std::string request = readRequest(fd);
      {
        std::lock_guard<std::mutex> lock(mutex);
        seen = request;
      }
      sendAll(fd, okReply("<x/>"));
    });
    ClientOptions options;
    options.user = c.optionUser;
    options.password = c.optionPassword;
    HttpTransport transport(parseUrl(std::string("http://") + c.userInfo +
                                     "127.0.0.1:" + std::to_string(server.port())),
                            options);
    transport.post("GetInstance", "root/cimv2", "<x/>");
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(headerValue(seen, "Authorization"), c.authorization);
  }
}

TEST(HttpTransportTest, ReusesOneConnectionForManyRequests) {
  RawServer server(answerAlways(okReply("<ok/>")));
  HttpTransport transport(parseUrl(urlFor(server)), ClientOptions());
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(transport.post("GetInstance", "root/cimv2", "<r/>"), "<ok/>");
  EXPECT_EQ(server.acceptedConnections(), 1);
  EXPECT_EQ(transport.connectionsOpened(), 1);
}

std::string chunkedReply(const std::string& body, std::size_t chunk) {
  std::ostringstream reply;
  reply << "HTTP/1.1 200 OK\r\nContent-Type: application/xml\r\nTransfer-Encoding: chunked\r\n\r\n";
  for (std::size_t at = 0; at < body.size(); at += chunk) {
    const std::string piece = body.substr(at, chunk);
    reply << std::hex << piece.size() << "\r\n" << piece << "\r\n";
  }
  reply << "0\r\n\r\n";
  return reply.str();
}

// The transport keeps its reply buffer from one request to the next: each
// body must still come back whole and alone, after a larger one, a smaller
// one, a chunked one, and a failed request.
TEST(HttpTransportTest, EachReplyOnAConnectionIsItsOwnBodyWhateverCameBefore) {
  const std::string large = "<large>" + std::string(300000, 'L') + "</large>";
  const std::string medium = "<medium>" + std::string(70000, 'M') + "</medium>";
  const struct {
    std::string reply;
    std::string body;  // empty: the post fails
  } cases[] = {
      {okReply(large), large},
      {okReply("<a/>"), "<a/>"},
      {chunkedReply(medium, 4096), medium},
      {"HTTP/1.1 500 Internal Server Error\r\nContent-Length: 7\r\n\r\n<oops/>", ""},
      {okReply("<b/>"), "<b/>"},
      {chunkedReply("<c/>", 2), "<c/>"},
      {okReply(large), large},
  };
  std::atomic<std::size_t> next{0};
  RawServer server([&](int fd) {
    while (!readRequest(fd).empty()) {
      const std::size_t i = next++;
      if (i >= std::size(cases) || !sendAll(fd, cases[i].reply)) return;
    }
  });
  HttpTransport transport(parseUrl(urlFor(server)), ClientOptions());
  for (const auto& c : cases) {
    if (c.body.empty()) {
      EXPECT_THROW(transport.post("GetInstance", "root/cimv2", "<r/>"), TransportException);
    } else {
      EXPECT_EQ(transport.post("GetInstance", "root/cimv2", "<r/>"), c.body);
    }
  }
  EXPECT_EQ(server.acceptedConnections(), 1);
}

TEST(HttpTransportTest, ReconnectsWhenTheServerClosedTheConnection) {
  RawServer server([](int fd) {
    if (readRequest(fd).empty()) return;
    sendAll(fd,
            "HTTP/1.1 200 OK\r\nContent-Type: application/xml\r\nContent-Length: 4\r\n"
            "Connection: close\r\n\r\n<a/>");
  });
  HttpTransport transport(parseUrl(urlFor(server)), ClientOptions());
  EXPECT_EQ(transport.post("GetInstance", "root/cimv2", "<r/>"), "<a/>");
  EXPECT_EQ(transport.post("GetInstance", "root/cimv2", "<r/>"), "<a/>");
  EXPECT_EQ(server.acceptedConnections(), 2);
}

// The second request on a kept-alive connection reaches the server, which
// then drops the connection without a word: the server may have acted on it.
// curl would send it again on a new connection; the transport must not, and
// must say the outcome is in doubt.
TEST(HttpTransportTest, RequestWhoseConnectionBrokeBeforeTheReplyIsNotSentAgain) {
  std::atomic<int> requests{0};
  RawServer server([&requests](int fd) {
    while (!readRequest(fd).empty()) {
      if (++requests == 2) return;  // read, then closed unanswered
      if (!sendAll(fd, okReply("<ok/>"))) return;
    }
  });
  HttpTransport transport(parseUrl(urlFor(server)), ClientOptions());
  EXPECT_EQ(transport.post("CreateInstance", "root/cimv2", "<r/>"), "<ok/>");
  try {
    transport.post("CreateInstance", "root/cimv2", "<r/>");
    ADD_FAILURE() << "no exception";
  } catch (const TransportException& e) {
    EXPECT_EQ(e.getKind(), TransportException::CONNECTION) << e.what();
    EXPECT_NE(std::string(e.what()).find("the server may have acted on the request"),
              std::string::npos)
        << e.what();
  }
  EXPECT_EQ(requests.load(), 2);
  // The transport is usable afterwards, on a new connection.
  EXPECT_EQ(transport.post("GetInstance", "root/cimv2", "<r/>"), "<ok/>");
  EXPECT_EQ(requests.load(), 3);
}

// What a failed post must show: the kind, the status, and a message naming
// the operation and the server, without the password.
// `arrived`: whether the failure leaves it open that the server acted on
// the request (a retried create must then expect to find it made).
void expectFailure(HttpTransport& transport, TransportException::Kind kind, int status,
                   const std::string& part, bool arrived) {
  try {
    transport.post("ModifyInstance", "root/cimv2", "<r/>");
    ADD_FAILURE() << "no exception";
  } catch (const TransportException& e) {
    const std::string what = e.what();
    EXPECT_EQ(e.getKind(), kind) << what;
    EXPECT_EQ(e.getHttpStatus(), status) << what;
    EXPECT_EQ(e.requestMayHaveArrived(), arrived) << what;
    EXPECT_NE(what.find("ModifyInstance at http://admin@127.0.0.1:"), std::string::npos) << what;
    EXPECT_NE(what.find(part), std::string::npos) << what;
    EXPECT_EQ(what.find(kPassword), std::string::npos) << what;
    EXPECT_EQ(what.find("pw-Zq8"), std::string::npos) << what;
  }
}

struct ReplyCase {
  const char* what;
  std::string reply;
  TransportException::Kind kind;
  int status;
  const char* part;
  bool arrived;
};

const std::string kBigBody(300, 'x');

const ReplyCase kReplies[] = {
    {"401 with a length",
     "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"r\"\r\n"
     "Content-Length: 0\r\n\r\n",
     TransportException::AUTHENTICATION, 401, "refused the credentials of user \"admin\"", false},
    {"403", "HTTP/1.1 403 Forbidden\r\nContent-Length: 5\r\n\r\nnope!",
     TransportException::FORBIDDEN, 403, "HTTP 403 Forbidden", false},
    {"400 with CIMError and a length",
     "HTTP/1.1 400 Bad Request\r\nCIMError: header-mismatch\r\nContent-Length: 0\r\n\r\n",
     TransportException::PROTOCOL, 400, "CIMError: header-mismatch", false},
    {"501 with CIMError, chunked",
     "HTTP/1.1 501 Not Implemented\r\nCIMError: unsupported-operation\r\n"
     "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
     TransportException::PROTOCOL, 501, "CIMError: unsupported-operation", true},
    {"500 without CIMError", "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 2\r\n\r\nno",
     TransportException::HTTP_STATUS, 500, "HTTP 500 Internal Server Error", true},
    {"a redirect is not followed",
     "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/\r\nContent-Length: 0\r\n\r\n",
     TransportException::HTTP_STATUS, 302, "HTTP 302", true},
    {"200 that is not XML",
     "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 6\r\n\r\n<html>",
     TransportException::PROTOCOL, 200, "\"text/html\", not XML", true},
    {"a length above the cap",
     "HTTP/1.1 200 OK\r\nContent-Type: application/xml\r\nContent-Length: 300\r\n\r\n" + kBigBody,
     TransportException::TOO_LARGE, 200, "larger than the limit of 100 bytes", true},
    {"a chunked body above the cap",
     "HTTP/1.1 200 OK\r\nContent-Type: application/xml\r\nTransfer-Encoding: chunked\r\n\r\n"
     "12c\r\n" +
         kBigBody + "\r\n0\r\n\r\n",
     TransportException::TOO_LARGE, 200, "larger than the limit of 100 bytes", true},
    {"a body cut short",
     "HTTP/1.1 200 OK\r\nContent-Type: application/xml\r\nContent-Length: 50\r\n"
     "\r\n<partial",
     TransportException::CONNECTION, 0, "cut short", true},
    {"no reply at all", "", TransportException::CONNECTION, 0, "cut short", true},
    {"not HTTP", "SSH-2.0-OpenSSH_9.2\r\n\r\n", TransportException::PROTOCOL, 0, "bad HTTP reply",
     true},
};

TEST(HttpTransportTest, EachFailingReplyHasItsKind) {
  for (const ReplyCase& c : kReplies) {
    SCOPED_TRACE(c.what);
    const std::string reply = c.reply;
    RawServer server([reply](int fd) {
      if (readRequest(fd).empty()) return;
      sendAll(fd, reply);
    });
    ClientOptions options;
    options.maxResponseBytes = 100;
    HttpTransport transport(parseUrl(urlFor(server)), options);
    expectFailure(transport, c.kind, c.status, c.part, c.arrived);
  }
}

TEST(HttpTransportTest, UnauthenticatedClientIsToldCredentialsAreNeeded) {
  RawServer server(answerAlways("HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\n\r\n"));
  HttpTransport transport(parseUrl("http://127.0.0.1:" + std::to_string(server.port())),
                          ClientOptions());
  try {
    transport.post("GetInstance", "root/cimv2", "<r/>");
    ADD_FAILURE() << "no exception";
  } catch (const TransportException& e) {
    EXPECT_EQ(e.getKind(), TransportException::AUTHENTICATION);
    EXPECT_NE(std::string(e.what()).find("requires credentials and none were given"),
              std::string::npos)
        << e.what();
  }
}

// A server that rejects the request with headers only (no body, no length)
// and keeps the connection open: the reply is complete at the blank line,
// and waiting for more would last until the request timeout. The long
// timeout makes a hang show up as TIMEOUT instead of PROTOCOL.
TEST(HttpTransportTest, ErrorStatusWithoutLengthOnOpenConnectionFailsAtOnce) {
  RawServer server([](int fd) {
    if (readRequest(fd).empty()) return;
    sendAll(fd,
            "HTTP/1.1 400 Bad Request\r\nCIMError: request-not-well-formed\r\n"
            "CIMErrorDetail: bad%20XML\r\n\r\n");
    waitForClose(fd);
  });
  ClientOptions options;
  options.requestTimeoutMs = 60000;
  HttpTransport transport(parseUrl(urlFor(server)), options);
  expectFailure(transport, TransportException::PROTOCOL, 400, "request-not-well-formed", false);
  // That connection is dropped: the next request opens another one, and the
  // server sees the first closed.
  expectFailure(transport, TransportException::PROTOCOL, 400, "request-not-well-formed", false);
  EXPECT_EQ(server.acceptedConnections(), 2);
  EXPECT_EQ(transport.connectionsOpened(), 2);
}

TEST(HttpTransportTest, ServerThatNeverAnswersTimesOut) {
  RawServer server([](int fd) {
    readRequest(fd);
    waitForClose(fd);
  });
  ClientOptions options;
  options.requestTimeoutMs = 300;
  HttpTransport transport(parseUrl(urlFor(server)), options);
  expectFailure(transport, TransportException::TIMEOUT, 0, "no complete reply within 300 ms", true);
}

// A listening socket whose accept queue is full: the kernel drops further
// handshakes, so the connection is never made.
TEST(HttpTransportTest, ServerThatNeverAcceptsTimesOutConnecting) {
  RawServer server(nullptr, false);
  std::vector<int> fillers;
  for (int i = 0; i < 4; ++i) fillers.push_back(vela_test::connectWithoutWaiting(server.port()));
  ClientOptions options;
  options.connectTimeoutMs = 300;
  HttpTransport transport(parseUrl(urlFor(server)), options);
  expectFailure(transport, TransportException::TIMEOUT, 0, "no connection within 300 ms", false);
  for (int fd : fillers) vela_test::closeSocket(fd);
}

TEST(HttpTransportTest, ConnectionRefused) {
  HttpTransport transport(parseUrl("http://admin:pw-Zq8%21@127.0.0.1:" +
                                   std::to_string(vela_test::unusedLoopbackPort())),
                          ClientOptions());
  expectFailure(transport, TransportException::CONNECTION, 0, "could not connect", false);
}

// A proxy named by the environment would see plain HTTP credentials; the
// transport must go straight to the server. The proxy here listens nowhere,
// so using it would fail the request.
TEST(HttpTransportTest, EnvironmentProxyIsNotUsed) {
  RawServer server(answerAlways(okReply("<ok/>")));
  const std::string proxy = "http://127.0.0.1:" + std::to_string(vela_test::unusedLoopbackPort());
  ::setenv("http_proxy", proxy.c_str(), 1);
  ::setenv("HTTP_PROXY", proxy.c_str(), 1);
  ::setenv("ALL_PROXY", proxy.c_str(), 1);
  std::string reply;
  try {
    HttpTransport transport(parseUrl(urlFor(server)), ClientOptions());
    reply = transport.post("GetInstance", "root/cimv2", "<r/>");
  } catch (const TransportException& e) {
    ADD_FAILURE() << e.what();
  }
  ::unsetenv("http_proxy");
  ::unsetenv("HTTP_PROXY");
  ::unsetenv("ALL_PROXY");
  EXPECT_EQ(reply, "<ok/>");
  EXPECT_EQ(server.acceptedConnections(), 1);
}

}  // namespace

namespace {

std::string readShared(const std::string& name) {
  return vela_test::readFile(std::string(VELA_SHARED_DIR) + "/cimxml-assoc/" + name);
}

// The exact bytes a real CIMOM sent for a References call made with
// TE: chunked, trailers (one chunk, an empty trailer section) reach the
// caller as the body it framed.
TEST(HttpTransportTest, ACapturedChunkedReplyWithItsTrailerIsItsBody) {
  const std::string raw = readShared("72-References-rule-conditions-te-chunked.raw.txt");
  if (raw.empty()) {
    GTEST_SKIP() << "captured association exchanges not found at " << VELA_SHARED_DIR
                 << "/cimxml-assoc (they live outside the project; this case needs them)";
  }
  RawServer server(answerAlways(raw));
  HttpTransport transport(parseUrl(urlFor(server)), ClientOptions());
  EXPECT_EQ(readShared("72-References-rule-conditions-te-chunked.response.xml"),
            transport.post("References", "root/assoc", "<CIM/>"));
}

}  // namespace
