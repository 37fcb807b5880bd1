// SIGINT and SIGTERM during a commit over HTTP, against a real vela-cimserver
// process: the commit has no transaction there, so policyctl holds the
// signal until the commit has finished, then exits with 130 or 143 and one
// line; a second signal ends it at once. The signals are raised by
// policyctl_killpoint itself right after a chosen request, so each lands at
// a known point of the command.

#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <string>
#include <vector>

#include "CimServerFixture.h"

namespace policyctl_test {
namespace {

class InterruptTest : public CimServerTest {
 protected:
  void SetUp() override {
    CimServerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    useUrl(url("admin"));
    env["VELA_PASSWORD"] = kRightPassword;
  }

  // Creates rule NAME (group "g") with three conditions and two actions.
  void createRule(const std::string& name) {
    ok({"create", "g", name, "--real-name", "--description", "A rule", "--enabled", "1"});
    for (const char* c : {"cpu", "memory", "disk"}) {
      ok({"add-condition", name, c, "--instance", "web01", "--variable", c, "--op", ">", "--value",
          "1"});
    }
    for (const char* a : {"alert", "page"}) ok({"add-action", name, a, "--order", "1"});
  }

  // `show RULE --output json` with the rule's name taken out, so that two
  // rules with the same content compare equal.
  std::string content(const std::string& rule) {
    std::string shown = ok({"show", rule, "--output", "json"});
    const std::string name = "\"name\":\"" + rule + "\"";
    const std::size_t at = shown.find(name);
    if (at != std::string::npos) shown.erase(at, name.size());
    return shown;
  }

  RunResult runKillPoint(const std::vector<std::string>& args, const Environment& extra) {
    Environment all = env;
    all.insert(extra.begin(), extra.end());
    std::vector<std::string> full = repositoryArgs;
    full.insert(full.end(), args.begin(), args.end());
    return runProgram(POLICYCTL_KILLPOINT_PATH, full, all);
  }

  // The number of requests of renaming a rule like createRule's: measured on
  // a rule of its own, renamed whole.
  long renameRequests() {
    createRule("measured");
    const std::string countFile = scratch.path() + "/requests";
    const RunResult r =
        runKillPoint({"rename", "measured", "measured2"}, {{"VELA_COUNT_REQUESTS", countFile}});
    EXPECT_EQ(r.status, 0) << r.err;
    long n = -1;
    std::ifstream(countFile) >> n;
    return n;
  }
};

TEST_F(InterruptTest, ASignalDuringTheCommitWaitsForItThenEndsTheCommand) {
  const long n = renameRequests();
  ASSERT_GT(n, 6) << "a rename of five members makes more requests than that";
  const std::string renamedWhole = content("measured2");

  struct Case {
    const char* what;
    const char* signal;
    int status;
  };
  const Case kCases[] = {{"SIGINT", "INT", 130}, {"SIGTERM", "TERM", 143}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string rule = std::string("r") + c.signal, renamed = rule + "2";
    createRule(rule);
    // Two requests before the end: inside the commit's creates and deletes.
    const RunResult r = runKillPoint(
        {"rename", rule, renamed},
        {{"VELA_KILL_AFTER_REQUEST", std::to_string(n - 2)}, {"VELA_KILL_SIGNAL", c.signal}});
    EXPECT_EQ(r.signal, 0) << "ended by the signal, not after the commit";
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, "policyctl: interrupted; the commit of rule \"" + renamed + "\" completed\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(content(renamed), renamedWhole) << "the commit finished";
    EXPECT_EQ(run({"show", rule}).status, 3) << "the old rule is gone";
  }
}

TEST_F(InterruptTest, ASecondSignalEndsTheCommandAtOnce) {
  const long n = renameRequests();
  ASSERT_GT(n, 6);
  createRule("again");
  const RunResult r = runKillPoint(
      {"rename", "again", "again2"},
      {{"VELA_KILL_AFTER_REQUEST", std::to_string(n - 4) + "," + std::to_string(n - 2)},
       {"VELA_KILL_SIGNAL", "INT"}});
  EXPECT_EQ(r.signal, SIGINT) << "status " << r.status << "\n" << r.err;
  EXPECT_EQ(r.err,
            "policyctl: interrupted again; the commit of rule \"again2\" did not complete\n");
  EXPECT_EQ(r.out, "");
}

TEST_F(InterruptTest, ASignalBeforeTheCommitEndsTheCommandAndChangesNothing) {
  createRule("early");
  const std::string before = content("early");
  const RunResult r = runKillPoint({"rename", "early", "early2"},
                                   {{"VELA_KILL_AFTER_REQUEST", "1"}, {"VELA_KILL_SIGNAL", "INT"}});
  EXPECT_EQ(r.signal, SIGINT) << "status " << r.status << "\n" << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(content("early"), before);
  EXPECT_EQ(run({"show", "early2"}).status, 3);
}

}  // namespace
}  // namespace policyctl_test
