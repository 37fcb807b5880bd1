// policyctl against a CIMOM over CIM-XML: the project's vela-cimserver on
// loopback, with HTTP Basic authentication.

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "PolicyctlFixture.h"

namespace policyctl_test {
namespace {

const char kRightPassword[] = "Right-Pa55word";

class CimServerTest : public PolicyctlTest {
 protected:
  void SetUp() override { start({}); }

  // Starts vela-cimserver on a free loopback port with the policy schema and
  // one user, admin, with `extra` arguments.
  void start(const std::vector<std::string>& extra) {
#ifndef VELA_CIMSERVER_PATH
    (void)extra;
    GTEST_SKIP() << "vela-cimserver is not part of this build";
#else
    const std::string credentials = scratch.path() + "/credentials";
    writeFile(credentials, std::string("admin:") + kRightPassword + "\n", 0600);
    std::vector<std::string> args = {
        "--repository", "memory:", "--mof", std::string(VELA_SOURCE_DIR) + "/schema/vela-policy.mof",
        "--bind", "127.0.0.1", "--port", "0", "--credentials", credentials,
        "--quiet"};
    args.insert(args.end(), extra.begin(), extra.end());
    m_server.reset(new BackgroundProcess(VELA_CIMSERVER_PATH, args, {{"PATH", "/usr/bin:/bin"}}));
    // It says "vela-cimserver: listening on 127.0.0.1:PORT (http)" once it listens.
    const std::string line = m_server->readLine();
    const std::size_t colon = line.rfind(':');
    ASSERT_NE(colon, std::string::npos) << "vela-cimserver did not start: " << line;
    m_port = std::atoi(line.c_str() + colon + 1);
    ASSERT_GT(m_port, 0) << line;
#endif
  }

  std::string url(const std::string& user, const char* scheme = "http") const {
    return std::string(scheme) + "://" + user + "@127.0.0.1:" + std::to_string(m_port);
  }
  std::string passwordFile(const std::string& password) {
    const std::string file = scratch.path() + "/password-" + std::to_string(m_files++);
    writeFile(file, password + "\n");
    return file;
  }

  // Runs every command that reads or edits rules and checks what they show.
  void editRules();

  int m_port = 0;
  int m_files = 0;
  std::unique_ptr<BackgroundProcess> m_server;
};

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

// A server that answers the association operations CIM_ERR_NOT_SUPPORTED,
// as a CIMOM without them: policyctl falls back to the default loader.
class ServerWithoutAssociationsTest : public CimServerTest {
 protected:
  void SetUp() override { start({"--no-association-operations"}); }
};

TEST_F(CimServerTest, RulesAreEditedThroughTheServer) { editRules(); }

TEST_F(ServerWithoutAssociationsTest, RulesAreEditedThroughTheServer) { editRules(); }

void CimServerTest::editRules() {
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
  ok({"rename", "webload", "webpeak"});
  EXPECT_EQ(ok({"rules"}),
            "NAME     GROUP  ENABLED  CONDITIONS  ACTIONS\n"
            "webpeak  web    1        1           1\n");
  ok({"delete", "webpeak"});
  EXPECT_EQ(ok({"rules"}), "No rules in namespace root/cimv2.\n");
}

TEST_F(CimServerTest, RefusedCredentialsAreAnAuthenticationError) {
  struct Case { const char* what; std::string user; std::string password; };
  const Case kCases[] = {{"wrong password", "admin", "Wrong-Pa55word"},
                         {"unknown user", "mallory", kRightPassword},
                         {"no password", "admin", ""}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const RunResult r = runProgram(
        POLICYCTL_PATH, {"--url", url(c.user), "--password-file", passwordFile(c.password), "rules"},
        env);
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
  const RunResult r = run({"--namespace", "root/empty", "rules"});
  EXPECT_EQ(r.status, 5);
  EXPECT_EQ(r.err.rfind("policyctl: server error CIM_ERR_", 0), 0u) << r.err;
  EXPECT_EQ(r.err.find(kRightPassword), std::string::npos) << r.err;
}

TEST_F(TlsServerTest, UntrustedCertificateIsATlsErrorUnlessTrustedOrUnchecked) {
  env["VELA_PASSWORD"] = kRightPassword;
  const std::string https = url("admin", "https");
  struct Case { const char* what; std::vector<std::string> args; int status; };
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
