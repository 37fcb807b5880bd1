// Where policyctl keeps the rules: the default file in the user's data
// directory, made ready on first use, and the repositories --url and
// --namespace name.

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "PolicyctlFixture.h"

namespace policyctl_test {
namespace {

const char kNoRules[] = "No rules in namespace root/cimv2.\n";

TEST_F(PolicyctlTest, FirstUseCreatesTheRepositoryInXdgDataHomeWithOneComputerSystem) {
  ASSERT_FALSE(fileExists(defaultRepositoryFile()));
  EXPECT_EQ(ok({"rules"}), kNoRules);
  EXPECT_TRUE(fileExists(defaultRepositoryFile()));
  ok({"rules"});
  EXPECT_EQ(storedCounts().at("System"), 1u);
}

TEST_F(PolicyctlTest, DataDirectoryFallsBackToHomeLocalShare) {
  struct Case { const char* what; bool setXdg; const char* xdg; };
  const Case kCases[] = {{"XDG_DATA_HOME unset", false, ""},
                         {"XDG_DATA_HOME empty", true, ""},
                         {"XDG_DATA_HOME relative", true, "relative"}};
  int i = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string caseHome = scratch.path() + "/home" + std::to_string(i++);
    env["HOME"] = caseHome;
    env.erase("XDG_DATA_HOME");
    if (c.setXdg) env["XDG_DATA_HOME"] = c.xdg;
    EXPECT_EQ(ok({"rules"}), kNoRules);
    EXPECT_TRUE(fileExists(caseHome + "/.local/share/vela-policy/repository.db"));
  }
  EXPECT_FALSE(fileExists(defaultRepositoryFile()));
  EXPECT_FALSE(fileExists("relative"));
}

TEST_F(PolicyctlTest, NoDataDirectoryIsARepositoryError) {
  env.erase("XDG_DATA_HOME");
  env.erase("HOME");
  const RunResult r = run({"rules"});
  EXPECT_EQ(r.status, 9);
  EXPECT_EQ(r.err, "policyctl: no data directory: set XDG_DATA_HOME or HOME, or give --url\n");
}

TEST_F(PolicyctlTest, RulesSurviveBetweenRunsAndTheUrlOfTheFileSeesThem) {
  createWebRule();
  const std::string shown = ok({"show", "webload"});
  useUrl("sqlite:" + defaultRepositoryFile());
  EXPECT_EQ(ok({"show", "webload"}), shown);
}

TEST_F(PolicyctlTest, EachNamespaceHoldsItsOwnRules) {
  createWebRule();
  EXPECT_EQ(ok({"--namespace", "root/other", "rules"}), "No rules in namespace root/other.\n");
  ok({"--namespace", "root/other", "create", "db", "idle"});
  EXPECT_EQ(ok({"--namespace", "root/other", "rules"}),
            "NAME    GROUP  ENABLED  CONDITIONS  ACTIONS\n"
            "dbidle  db     0        0           0\n");
  EXPECT_EQ(ok({"rules"}),
            "NAME     GROUP  ENABLED  CONDITIONS  ACTIONS\n"
            "webload  web    1        1           1\n");
}

TEST_F(PolicyctlTest, MemoryUrlIsFreshForEveryRun) {
  useUrl("memory:");
  EXPECT_EQ(ok({"create", "web", "load"}), "Created rule \"webload\" in group \"web\".\n");
  EXPECT_EQ(ok({"rules"}), kNoRules);
}

TEST_F(PolicyctlTest, SchemaOptionChoosesTheSchemaOfANewRepository) {
  const std::string missing = scratch.path() + "/missing.mof";
  RunResult r = run({"--schema", missing, "rules"});
  EXPECT_EQ(r.status, 9);
  EXPECT_EQ(r.err, "policyctl: cannot read schema file " + missing + "\n");

  const std::string broken = scratch.path() + "/broken.mof";
  writeFile(broken, "class Vantrel_PraxetPolicyRule {\n");
  r = run({"--schema", broken, "rules"});
  EXPECT_EQ(r.status, 9);
  EXPECT_EQ(r.err.rfind("policyctl: schema: ", 0), 0u) << r.err;

  EXPECT_EQ(ok({"--schema", std::string(VELA_SOURCE_DIR) + "/schema/vela-policy.mof", "rules"}),
            kNoRules);
}

TEST_F(PolicyctlTest, FileThatIsNotARepositoryIsRefusedAndKept) {
  const std::string file = scratch.path() + "/notes.txt";
  writeFile(file, "shopping list\n");
  useUrl("sqlite:" + file);
  const RunResult r = run({"rules"});
  EXPECT_EQ(r.status, 9);
  EXPECT_EQ(r.err.rfind("policyctl: cannot open repository sqlite:" + file + ": ", 0), 0u)
      << r.err;
  std::ifstream in(file);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "shopping list\n");
}

}  // namespace
}  // namespace policyctl_test

namespace policyctl_test {
namespace {

// A start that fails (here: no schema to seed the new file with) removes
// the repository file it made; the next start makes it afresh.
TEST_F(PolicyctlTest, AFailedStartLeavesNoRepositoryFileBehind) {
  const RunResult failed = run({"--schema", scratch.path() + "/missing.mof", "rules"});
  EXPECT_NE(failed.status, 0);
  EXPECT_FALSE(fileExists(defaultRepositoryFile()));
  EXPECT_FALSE(fileExists(defaultRepositoryFile() + "-wal"));
  ok({"rules"});
  EXPECT_TRUE(fileExists(defaultRepositoryFile()));
}

}  // namespace
}  // namespace policyctl_test

namespace policyctl_test {
namespace {

// --version names the program and the libraries actually loaded, and
// touches no repository.
TEST_F(PolicyctlTest, VersionNamesTheProgramAndTheLibrariesLoaded) {
  const std::string out = ok({"--version"});
  for (const char* part : {"policyctl ", "libvela-policy ", "libvela-cim ", "libcurl ", "SQLite ",
                           "pugixml "}) {
    EXPECT_NE(out.find(part), std::string::npos) << part << " missing from: " << out;
  }
  EXPECT_FALSE(fileExists(defaultRepositoryFile()));
}

}  // namespace
}  // namespace policyctl_test
