// policyctl against a CIMOM over CIM-XML: the project's vela-cimserver on
// loopback, with HTTP Basic authentication.

#include <memory>

#include <gtest/gtest.h>

#include "PolicyctlFixture.h"

namespace policyctl_test {
namespace {

const char kRightPassword[] = "Right-Pa55word";

class CimServerTest : public PolicyctlTest {
 protected:
  void SetUp() override {
#ifndef VELA_CIMSERVER_PATH
    GTEST_SKIP() << "vela-cimserver is not part of this build";
#else
    const std::string credentials = scratch.path() + "/credentials";
    writeFile(credentials, std::string("admin:") + kRightPassword + "\n", 0600);
    m_port = closedLoopbackPort();
    m_server.reset(new BackgroundProcess(
        VELA_CIMSERVER_PATH,
        {"--repository", "memory:", "--mof", std::string(VELA_SOURCE_DIR) + "/schema/vela-policy.mof",
         "--bind", "127.0.0.1", "--port", std::to_string(m_port), "--credentials", credentials},
        {{"PATH", "/usr/bin:/bin"}}));
    ASSERT_TRUE(waitForListener(m_port, *m_server)) << "vela-cimserver did not start";
#endif
  }

  std::string url(const std::string& user) const {
    return "http://" + user + "@127.0.0.1:" + std::to_string(m_port);
  }
  std::string passwordFile(const std::string& password) {
    const std::string file = scratch.path() + "/password-" + std::to_string(m_files++);
    writeFile(file, password + "\n");
    return file;
  }

  int m_port = 0;
  int m_files = 0;
  std::unique_ptr<BackgroundProcess> m_server;
};

TEST_F(CimServerTest, RulesAreEditedThroughTheServer) {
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

}  // namespace
}  // namespace policyctl_test
