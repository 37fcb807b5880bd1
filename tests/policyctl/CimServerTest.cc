// policyctl against a CIMOM over CIM-XML: the project's vela-cimserver on
// loopback, with HTTP Basic authentication.

#include <gtest/gtest.h>

#include "CimServerFixture.h"
#include "RefusedInput.h"

namespace policyctl_test {
namespace {

// The server with a self-signed certificate for 127.0.0.1, made at test time.
class TlsServerTest : public CimServerTest {
 protected:
  void SetUp() override {
    if (!fileExists("/usr/bin/openssl")) GTEST_SKIP() << "openssl is not installed";
    m_cert = scratch.path() + "/cert.pem";
    const std::string key = scratch.path() + "/key.pem";
    const RunResult made = runProgram(
        "/usr/bin/openssl",
        {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", m_cert, "-days",
         "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"},
        {{"PATH", "/usr/bin:/bin"}, {"HOME", home()}});
    ASSERT_EQ(made.status, 0) << made.err;
    start({"--tls-cert", m_cert, "--tls-key", key});
  }

  std::string m_cert;
};

// Runs every command that reads or edits rules and checks what they show.
class RuleEditingServerTest : public CimServerTest {
 protected:
  void editRules();
};

// A server that answers the association operations CIM_ERR_NOT_SUPPORTED,
// as a CIMOM without them: policyctl falls back to the default loader.
class ServerWithoutAssociationsTest : public RuleEditingServerTest {
 protected:
  void SetUp() override { start({"--no-association-operations"}); }
};

TEST_F(RuleEditingServerTest, RulesAreEditedThroughTheServer) { editRules(); }

TEST_F(ServerWithoutAssociationsTest, RulesAreEditedThroughTheServer) { editRules(); }

void RuleEditingServerTest::editRules() {
  useUrl(url("admin"));
  env["VELA_PASSWORD"] = kRightPassword;
  createWebRule();
  ok({"modify-condition", "webload", "cpu", "--op", "<="});
  ok({"add-action", "webload", "page", "--no-log", "--order", "2"});
  ok({"delete-action", "webload", "alert"});
  EXPECT_EQ(ok({"show", "webload", "--output", "json"}),
            "{\"name\":\"webload\",\"group\":\"web\",\"description\":\"Web server under load\","
            "\"enabled\":1,\"conditionListType\":1,\"sequencedActions\":0,"
            "\"executionStrategy\":0,\"decisionStrategy\":0,"
            "\"conditions\":[{\"name\":\"cpu\",\"instance\":\"web01\",\"variable\":\"CpuLoad\","
            "\"operator\":\"<=\",\"value\":\"90\",\"group\":1}],"
            "\"actions\":[{\"name\":\"page\",\"log\":false,\"order\":2}]}\n");
  // The way object paths write it: the server refuses a request whose
  // header and body disagree, so both must carry the one form.
  ok({"--namespace", "/root/cimv2", "rename", "webload", "webpeak"});
  EXPECT_EQ(ok({"--namespace", "root//cimv2/", "rules"}),
            "NAME     GROUP  ENABLED  CONDITIONS  ACTIONS\n"
            "webpeak  web    1        1           1\n");
  ok({"delete", "webpeak"});
  EXPECT_EQ(ok({"rules"}), "No rules in namespace root/cimv2.\n");
}

TEST_F(CimServerTest, InputTheServerWouldRefuseIsRefusedAsInTheEmbeddedRepository) {
  useUrl(url("admin"));
  env["VELA_PASSWORD"] = kRightPassword;
  createWebRule();
  const std::string before = ok({"show", "webload", "--output", "json"});
  expectEachInputRefused([this](const std::vector<std::string>& args) { return run(args); });
  EXPECT_EQ(ok({"show", "webload", "--output", "json"}), before);
}

// --debug: one line per request with operation, target, HTTP status and
// time; never the password, nor the Authorization header that carries it.
TEST_F(CimServerTest, DebugTracesEachRequestWithoutTheCredentials) {
  useUrl(url("admin"));
  env["VELA_PASSWORD"] = kRightPassword;
  createWebRule();
  RunResult r = run({"--debug", "show", "webload"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string head = "policyctl: debug: ";
  const std::string target = " " + url("admin") + " root/cimv2 ";
  std::size_t lines = 0;
  for (std::size_t at = 0; at < r.err.size(); ++lines) {
    const std::size_t end = r.err.find('\n', at);
    ASSERT_NE(end, std::string::npos) << r.err;
    const std::string line = r.err.substr(at, end - at);
    at = end + 1;
    EXPECT_EQ(line.rfind(head, 0), 0u) << line;
    EXPECT_NE(line.find(target), std::string::npos) << line;
    EXPECT_NE(line.find(": HTTP 200, OK, "), std::string::npos) << line;
    EXPECT_EQ(line.substr(line.size() - 3), " ms") << line;
  }
  EXPECT_GE(lines, 3u);  // the rule's names, the rule, its associations
  EXPECT_NE(r.err.find(head + "EnumerateInstanceNames" + target + "Vantrel_PraxetPolicyRule: "),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find(head + "GetInstance" + target + "/root/cimv2:Vantrel_PraxetPolicyRule."),
            std::string::npos)
      << r.err;
  // Base64 of "admin:Right-Pa55word", as a Basic Authorization header holds it.
  for (const char* secret : {kRightPassword, "Authorization", "YWRtaW46UmlnaHQtUGE1NXdvcmQ="}) {
    EXPECT_EQ(r.err.find(secret), std::string::npos) << secret;
  }

  env["VELA_PASSWORD"] = "Wrong-Pa55word";
  r = run({"--debug", "rules"});
  EXPECT_EQ(r.status, 7);
  EXPECT_NE(r.err.find(": HTTP 401, authentication refused, "), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Wrong-Pa55word"), std::string::npos) << r.err;
}

// --timeout bounds the wait for a reply: a server that accepts and never
// answers is a time-out naming the limit.
TEST_F(PolicyctlTest, TimeoutBoundsTheWaitForAReply) {
  if (!fileExists("/usr/bin/python3")) GTEST_SKIP() << "python3 is not installed";
  ChildProcess silent("/usr/bin/python3",
                      {"-c",
                       "import socket\ns = socket.socket()\ns.bind(('127.0.0.1', 0))\ns.listen(8)\n"
                       "print(s.getsockname()[1], flush=True)\nkept = []\n"
                       "while True:\n    kept.append(s.accept())\n"},
                      "", {{"PATH", "/usr/bin:/bin"}});
  const std::string port = silent.readLine();
  ASSERT_FALSE(port.empty());
  useUrl("http://127.0.0.1:" + port);
  const RunResult r = run({"--timeout", "1", "rules"});
  EXPECT_EQ(r.status, 6);
  EXPECT_EQ(r.err.rfind("policyctl: timed out: EnumerateInstances at http://127.0.0.1:" + port +
                            ": no complete reply within 1000 ms",
                        0),
            0u)
      << r.err;
  for (const char* bad : {"0", "1.5", "-1"}) {
    SCOPED_TRACE(bad);
    const RunResult refused = run({"--timeout", bad, "rules"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err.rfind("policyctl: --timeout: ", 0), 0u) << refused.err;
  }
}

TEST_F(CimServerTest, RefusedCredentialsAreAnAuthenticationError) {
  struct Case {
    const char* what;
    std::string user;
    std::string password;
  };
  const Case kCases[] = {{"wrong password", "admin", "Wrong-Pa55word"},
                         {"unknown user", "mallory", kRightPassword},
                         {"no password", "admin", ""}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const RunResult r = runProgram(
        POLICYCTL_PATH,
        {"--url", url(c.user), "--password-file", passwordFile(c.password), "rules"}, env);
    EXPECT_EQ(r.status, 7);
    EXPECT_EQ(r.err.rfind("policyctl: authentication refused: ", 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_EQ(r.out, "");
    if (!c.password.empty()) {
      EXPECT_EQ(r.err.find(c.password), std::string::npos) << r.err;
    }
  }
}

TEST_F(CimServerTest, ServerErrorsCarryTheirCimStatus) {
  useUrl(url("admin"));
  env["VELA_PASSWORD"] = kRightPassword;
  // The server's namespace holds no policy classes: a real CIMOM is never
  // given the schema by policyctl.
  // A namespace the server does not serve is not found, as in an embedded
  // repository.
  const RunResult r = run({"--namespace", "root/empty", "rules"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err,
            "policyctl: server error CIM_ERR_INVALID_NAMESPACE (3): namespace \"root/empty\" is "
            "not served; the CIMOM has no such namespace\n");
  EXPECT_EQ(r.err.find(kRightPassword), std::string::npos) << r.err;
}

// A URL whose scheme is not the port's: the message says which to use.
TEST_F(CimServerTest, HttpsToAPlainPortSaysToUseHttp) {
  env["VELA_PASSWORD"] = kRightPassword;
  const RunResult r = run({"--url", url("admin", "https"), "--insecure", "rules"});
  EXPECT_EQ(r.status, 8);
  EXPECT_NE(r.err.find("; the port does not seem to speak TLS: for plain HTTP use http://\n"),
            std::string::npos)
      << r.err;
}

TEST_F(TlsServerTest, HttpToATlsPortSaysToUseHttps) {
  env["VELA_PASSWORD"] = kRightPassword;
  const RunResult r = run({"--url", url("admin", "http"), "rules"});
  EXPECT_EQ(r.status, 6);
  EXPECT_NE(r.err.find("; if the port serves HTTPS, use https://\n"), std::string::npos) << r.err;
}

TEST_F(TlsServerTest, UntrustedCertificateIsATlsErrorUnlessTrustedOrUnchecked) {
  env["VELA_PASSWORD"] = kRightPassword;
  const std::string https = url("admin", "https");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
  };
  const Case kCases[] = {
      {"the system's authorities do not know it", {"--url", https, "rules"}, 8},
      {"its certificate given as the authority", {"--url", https, "--ca-file", m_cert, "rules"}, 0},
      {"verification turned off", {"--url", https, "--insecure", "rules"}, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const RunResult r = runProgram(POLICYCTL_PATH, c.args, env);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.status == 0) {
      EXPECT_EQ(r.out, "No rules in namespace root/cimv2.\n");
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_EQ(r.err.rfind("policyctl: TLS failure: ", 0), 0u) << r.err;
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
  }
}

}  // namespace
}  // namespace policyctl_test
