// The demo, as a new user runs it first: every step said, the rule set
// shown before and after one commit of several edits.

#include <dirent.h>

#include <gtest/gtest.h>

#include "PolicyctlFixture.h"

namespace policyctl_test {
namespace {

// Everything after the first line, which names the repository.
const char kDemoSteps[] =
    "\n"
    "== Creating rule \"webload\" (group \"web\"): alert when a web server is busy\n"
    "Committed: 1 rule, 2 conditions, 2 actions.\n"
    "\n"
    "== Creating rule \"backupnightly\" (group \"backup\"): snapshot at 2 o'clock\n"
    "Committed: 1 rule, 1 condition, 1 action.\n"
    "\n"
    "== The rule set\n"
    "NAME           GROUP   ENABLED  CONDITIONS  ACTIONS\n"
    "backupnightly  backup  1        1           1\n"
    "webload        web     1        2           2\n"
    "\n"
    "== Rule \"webload\"\n"
    "Rule                 webload\n"
    "Group                web\n"
    "Description          Web server under load\n"
    "Enabled              1\n"
    "Condition list type  1\n"
    "Sequenced actions    1\n"
    "Execution strategy   0\n"
    "Decision strategy    0\n"
    "\n"
    "Conditions:\n"
    "NAME    INSTANCE  VARIABLE      OP  VALUE  GROUP\n"
    "cpu     web01     CpuLoad       >   90     1\n"
    "memory  web01     FreeMemoryMB  <   512    1\n"
    "\n"
    "Actions:\n"
    "NAME   LOG     ORDER\n"
    "alert  log     1\n"
    "page   no-log  2\n"
    "\n"
    "== Editing rule \"webload\" in memory, one commit for all of it\n"
    "Loaded \"webload\" with 2 conditions and 2 actions.\n"
    "Condition \"cpu\": value 90 becomes 95.\n"
    "Condition \"memory\": operator < becomes >= (negated).\n"
    "Action \"page\": deleted.\n"
    "Rule: renamed to \"webpeak\"; its conditions and actions follow.\n"
    "Committed.\n"
    "\n"
    "== The rule set after the edit\n"
    "NAME           GROUP   ENABLED  CONDITIONS  ACTIONS\n"
    "backupnightly  backup  1        1           1\n"
    "webpeak        web     1        2           1\n"
    "\n"
    "== Rule \"webpeak\"\n"
    "Rule                 webpeak\n"
    "Group                web\n"
    "Description          Web server under load\n"
    "Enabled              1\n"
    "Condition list type  1\n"
    "Sequenced actions    1\n"
    "Execution strategy   0\n"
    "Decision strategy    0\n"
    "\n"
    "Conditions:\n"
    "NAME    INSTANCE  VARIABLE      OP  VALUE  GROUP\n"
    "cpu     web01     CpuLoad       >   95     1\n"
    "memory  web01     FreeMemoryMB  >=  512    1\n"
    "\n"
    "Actions:\n"
    "NAME   LOG  ORDER\n"
    "alert  log  1\n";

// Names in `directory` without "." and "..", in the order readdir gives them, which is not sorted.
// A directory that cannot be opened gives an empty list, the same as an empty one.
std::vector<std::string> entriesOf(const std::string& directory) {
  std::vector<std::string> names;
  if (DIR* d = opendir(directory.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
  }
  return names;
}

// Splits the demo's output into its first line and the rest.
std::pair<std::string, std::string> headAndSteps(const std::string& out) {
  const std::size_t end = out.find('\n');
  // Without a newline the whole output is the head and the steps are empty, so the comparison with
  // kDemoSteps fails and shows the difference.
  if (end == std::string::npos) return {out, ""};
  return {out.substr(0, end), out.substr(end + 1)};
}

// The directory name between prefix and suffix differs from run to run, so the first line is
// checked only at its two ends, and the steps are compared in full.
TEST_F(PolicyctlTest, DemoRunsInATemporaryRepositoryAndRemovesIt) {
  const auto [head, steps] = headAndSteps(ok({"demo"}));
  const std::string prefix =
      "policyctl demo: a small rule set in sqlite:" + scratch.path() + "/policyctl-demo-";
  const std::string suffix = "/repository.db (namespace root/cimv2)";
  EXPECT_EQ(head.rfind(prefix, 0), 0u) << head;
  // The subtraction below is unsigned: a head shorter than the suffix would wrap around to a huge
  // position and substr would throw, so the test stops here instead.
  ASSERT_GE(head.size(), suffix.size());
  EXPECT_EQ(head.substr(head.size() - suffix.size()), suffix) << head;
  EXPECT_EQ(steps, kDemoSteps);
  // The scratch directory must hold nothing but "home": a policyctl-demo- directory left behind
  // would show up as a second entry. The check after it makes sure the demo did not use the
  // default repository either.
  const std::vector<std::string> left = {"home"};
  EXPECT_EQ(entriesOf(scratch.path()), left);
  EXPECT_FALSE(fileExists(defaultRepositoryFile()));
}

TEST_F(PolicyctlTest, DemoKeepsItsRepositoryWhenAsked) {
  const std::string out = ok({"demo", "--keep"});
  // Searches from the end because the notice is the last line, after all the steps.
  const std::size_t at = out.rfind("The repository is kept: policyctl --url ");
  ASSERT_NE(at, std::string::npos) << out;
  // 40 is the length of the searched text, from "The" to the space after "--url", so `tail` begins
  // with the URL. Changing the wording means changing this number too.
  const std::string tail = out.substr(at + 40);
  // The URL ends at the first space. Comparing `tail` with the URL plus " rules\n" then proves
  // that nothing follows the suggested command.
  const std::string url = tail.substr(0, tail.find(' '));
  EXPECT_EQ(tail, url + " rules\n");
  // Uses the printed URL in a new process, which shows that the repository outlived the demo and
  // holds the edited rule set.
  useUrl(url);
  EXPECT_EQ(ok({"rules"}),
            "NAME           GROUP   ENABLED  CONDITIONS  ACTIONS\n"
            "backupnightly  backup  1        1           1\n"
            "webpeak        web     1        2           1\n");
}

// The given URL appears in the first line exactly as written, and the steps are the same as in a
// temporary repository.
TEST_F(PolicyctlTest, DemoUsesTheUrlGiven) {
  useUrl("memory:");
  EXPECT_EQ(ok({"demo"}),
            std::string("policyctl demo: a small rule set in memory: (namespace root/cimv2)\n") +
                kDemoSteps);
}

// Each name the demo would make or rename to: the demo checks them all before
// it makes anything, so it never leaves half a rule set in a repository.
TEST_F(PolicyctlTest, DemoOnARepositoryHoldingOneOfItsNamesStopsBeforeChangingAnything) {
  struct Case {
    const char* name;
    std::vector<std::string> create;
  };
  // A rule's name is its group followed by the name given to create: "web" and "load" make
  // "webload". The last row matters most, because the demo reaches "webpeak" only through its
  // rename near the end, after both rules would have been committed.
  const Case kCases[] = {{"webload", {"create", "web", "load"}},
                         {"backupnightly", {"create", "backup", "nightly"}},
                         {"webpeak", {"create", "web", "peak"}}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own file, so the clash can come only from the rule created here and not
    // from an earlier case.
    useUrl("sqlite:" + scratch.path() + "/" + c.name + ".db");
    ok(c.create);
    // Taken after the clashing rule exists and compared again after the refusal, so that a rule
    // added or lost by the demo would show.
    const std::string before = ok({"rules"});
    const RunResult r = run({"demo"});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err, std::string("policyctl: rule \"") + c.name +
                         "\" already exists in namespace root/cimv2\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ok({"rules"}), before);
  }
}

// The option is refused as a usage error, with status 2, rather than ignored.
TEST_F(PolicyctlTest, DemoWithJsonOutputIsRefused) {
  const RunResult r = run({"demo", "--output", "json"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "policyctl: demo prints for people and has no JSON output\n");
}

}  // namespace
}  // namespace policyctl_test
