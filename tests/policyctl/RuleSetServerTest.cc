// Rule sets as files against a CIMOM: vela-cimserver over loopback HTTP,
// its log counting the writes it received.

#include <gtest/gtest.h>

#include <memory>

#include "LoggedCimServer.h"
#include "RuleSetFixture.h"

namespace policyctl_test {
namespace {

class RuleSetServerTest : public RuleSetTest {
 protected:
  void SetUp() override {
#ifndef VELA_CIMSERVER_PATH
    GTEST_SKIP() << "vela-cimserver is not part of this build";
#else
    m_server.reset(new LoggedCimServer(scratch.path() + "/server.log"));
    ASSERT_TRUE(m_server->started()) << "vela-cimserver did not start";
    useUrl(m_server->url());
#endif
  }

  std::unique_ptr<LoggedCimServer> m_server;
};

// The file applied to the server exports as the same bytes, as it does on
// the embedded store: both hold the same rules.
TEST_F(RuleSetServerTest, ApplyThenExportGivesTheSameBytesAsOnTheEmbeddedStore) {
  applyCanonical();
  const std::string fromServer = ok({"export"});
  EXPECT_EQ(fromServer, kCanonicalRuleSet);

  const std::vector<std::string> server = repositoryArgs;
  useFreshStore("embedded.db");
  ok({"apply", file("from-server.json", fromServer)});
  EXPECT_EQ(ok({"export"}), fromServer);
  repositoryArgs = server;
  EXPECT_EQ(ok({"export"}), fromServer);

  // Into another, empty CIMOM over HTTP.
  LoggedCimServer other(scratch.path() + "/other.log");
  ASSERT_TRUE(other.started());
  useUrl(other.url());
  ok({"apply", file("to-other.json", fromServer)});
  EXPECT_EQ(ok({"export"}), fromServer);
}

TEST_F(RuleSetServerTest, ApplyingTheSameFileTwiceSendsNoWriteTheSecondTime) {
  const std::string canonical = file("canonical.json", kCanonicalRuleSet);
  ok({"apply", canonical});
  const std::size_t afterFirst = m_server->writes().size();
  EXPECT_GT(afterFirst, 0u);
  EXPECT_EQ(ok({"apply", canonical}), "No changes.\n");
  EXPECT_EQ(m_server->writes().size(), afterFirst);
  EXPECT_EQ(ok({"apply", canonical, "--prune"}), "No changes.\n");
  EXPECT_EQ(m_server->writes().size(), afterFirst);
  const RunResult diff = run({"diff", canonical, "--prune"});
  EXPECT_EQ(diff.status, 0) << diff.err;
  EXPECT_EQ(m_server->writes().size(), afterFirst);
}

TEST_F(RuleSetServerTest, BadFileSendsNothingAtAll) {
  const std::size_t before = m_server->operations().size();
  const RunResult r = run({"apply", file("bad.json", "{\"formatVersion\": 1}")});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(m_server->operations().size(), before);
}

}  // namespace
}  // namespace policyctl_test
