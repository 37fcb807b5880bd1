// Where policyctl keeps the rules: the default file in the user's data
// directory, made ready on first use, and the repositories --url and
// --namespace name.

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include <vela/cim/EmbeddedHandle.h>

#include "PolicyctlFixture.h"

namespace policyctl_test {
namespace {

// The full output of "rules" on a repository without rules when no --namespace is given; the tests
// compare it whole, line end included.
const char kNoRules[] = "No rules in namespace root/cimv2.\n";

// The first run has to make both the directory entry and its contents, so the test first asserts
// that no file is there; otherwise a leftover could pass for a new repository.
TEST_F(PolicyctlTest, FirstUseCreatesTheRepositoryInXdgDataHomeWithOneComputerSystem) {
  ASSERT_FALSE(fileExists(defaultRepositoryFile()));
  EXPECT_EQ(ok({"rules"}), kNoRules);
  EXPECT_TRUE(fileExists(defaultRepositoryFile()));
  // A second run finds the file already set up. It must not add another computer system, so the
  // stored count is still 1 after two starts.
  ok({"rules"});
  EXPECT_EQ(storedCounts().at("System"), 1u);
}

// An unset, empty or relative XDG_DATA_HOME counts as no setting, and the repository then goes
// under HOME.
TEST_F(PolicyctlTest, DataDirectoryFallsBackToHomeLocalShare) {
  struct Case {
    // setXdg separates a variable that is absent from one that is present but empty, which a plain
    // string could not express.
    const char* what;
    bool setXdg;
    const char* xdg;
  };
  const Case kCases[] = {{"XDG_DATA_HOME unset", false, ""},
                         {"XDG_DATA_HOME empty", true, ""},
                         {"XDG_DATA_HOME relative", true, "relative"}};
  int i = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // The cases get home0, home1 and home2, so a repository file made by one case cannot satisfy
    // the existence check of the next.
    const std::string caseHome = scratch.path() + "/home" + std::to_string(i++);
    env["HOME"] = caseHome;
    // Erasing first clears the value left by the fixture or by the case before, so the "unset"
    // case really runs without the variable.
    env.erase("XDG_DATA_HOME");
    if (c.setXdg) env["XDG_DATA_HOME"] = c.xdg;
    EXPECT_EQ(ok({"rules"}), kNoRules);
    EXPECT_TRUE(fileExists(caseHome + "/.local/share/vela-policy/repository.db"));
  }
  // The fallback must replace the other places, not add to them: nothing at the fixture's default
  // path, and no "relative" entry in the working directory of the test itself.
  EXPECT_FALSE(fileExists(defaultRepositoryFile()));
  EXPECT_FALSE(fileExists("relative"));
}

// With both variables gone neither the first choice nor the fallback can give a path, and the
// command has to end with status 9 and advice on what to set.
TEST_F(PolicyctlTest, NoDataDirectoryIsARepositoryError) {
  env.erase("XDG_DATA_HOME");
  env.erase("HOME");
  const RunResult r = run({"rules"});
  EXPECT_EQ(r.status, 9);
  EXPECT_EQ(r.err, "policyctl: no data directory: set XDG_DATA_HOME or HOME, or give --url\n");
}

// The rule is written through the default path and read back through an explicit sqlite: URL of
// the same file. Equal output shows that both ways lead to one repository.
TEST_F(PolicyctlTest, RulesSurviveBetweenRunsAndTheUrlOfTheFileSeesThem) {
  createWebRule();
  const std::string shown = ok({"show", "webload"});
  useUrl("sqlite:" + defaultRepositoryFile());
  EXPECT_EQ(ok({"show", "webload"}), shown);
}

TEST_F(PolicyctlTest, EachNamespaceHoldsItsOwnRules) {
  createWebRule();
  // --create-namespace is needed on this first command alone; the later ones find root/other in
  // place and leave the option out.
  EXPECT_EQ(ok({"--namespace", "root/other", "--create-namespace", "rules"}),
            "No rules in namespace root/other.\n");
  ok({"--namespace", "root/other", "create", "db", "idle"});
  EXPECT_EQ(ok({"--namespace", "root/other", "rules"}),
            "NAME    GROUP  ENABLED  CONDITIONS  ACTIONS\n"
            "dbidle  db     0        0           0\n");
  // The default namespace still lists webload and not dbidle, so the rule created in root/other
  // did not leak across.
  EXPECT_EQ(ok({"rules"}),
            "NAME     GROUP  ENABLED  CONDITIONS  ACTIONS\n"
            "webload  web    1        1           1\n");
}

// Leading, doubled and trailing slashes all reduce to root/cimv2. The JSON comparison covers the
// condition and action too, since a spelling could find the rule yet miss members whose references
// carry the namespace.
TEST_F(PolicyctlTest, EverySpellingOfTheNamespaceFindsTheRuleWithItsMembers) {
  createWebRule();
  const std::string shown = ok({"show", "webload", "--output", "json"});
  const char kListed[] =
      "NAME     GROUP  ENABLED  CONDITIONS  ACTIONS\n"
      "webload  web    1        1           1\n";
  for (const char* spelling : {"/root/cimv2", "root//cimv2", "root/cimv2/"}) {
    SCOPED_TRACE(spelling);
    EXPECT_EQ(ok({"--namespace", spelling, "show", "webload", "--output", "json"}), shown);
    EXPECT_EQ(ok({"--namespace", spelling, "rules"}), kListed);
  }
  // The rename goes through another spelling, and the plain listing afterwards must show the new
  // name.
  ok({"--namespace", "/root/cimv2", "rename", "webload", "webpeak"});
  EXPECT_EQ(ok({"rules"}),
            "NAME     GROUP  ENABLED  CONDITIONS  ACTIONS\n"
            "webpeak  web    1        1           1\n");
  // One of everything means the rename moved the objects; a copy left behind would raise a count
  // to 2.
  const std::map<std::string, std::size_t> expected = {{"Rule", 1},        {"Condition", 1},
                                                       {"Action", 1},      {"ConditionAssoc", 1},
                                                       {"ActionAssoc", 1}, {"System", 1}};
  EXPECT_EQ(storedCounts(), expected);
}

TEST_F(PolicyctlTest, ANamespaceNameThatNamesNoneIsAUsageErrorBeforeAnythingIsOpened) {
  struct Case {
    const char* given;
    const char* err;
  };
  // The first two names have no segment left once the slashes are dropped, while "root/ /x" has
  // segments of which the middle one is blank, hence the different message.
  const Case kCases[] = {
      {"",
       "policyctl: bad --namespace: the namespace name \"\" names no namespace: give one "
       "such as root/cimv2\n"},
      {"//",
       "policyctl: bad --namespace: the namespace name \"//\" names no namespace: give "
       "one such as root/cimv2\n"},
      {"root/ /x",
       "policyctl: bad --namespace: the namespace name \"root/ /x\" has a segment "
       "of white space only\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.given);
    const RunResult r = run({"--namespace", c.given, "rules"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
  // Even the default file is absent, which shows that the name was checked before a repository was
  // opened or made.
  EXPECT_FALSE(fileExists(defaultRepositoryFile()));
}

// The classes declared in `nameSpace` of the repository at `url`.
std::size_t declaredClasses(const std::string& url, const std::string& nameSpace) {
  // Reads the repository through the library instead of policyctl, so the count does not depend on
  // the program under test. A namespace that was not made gives 0.
  return cim::EmbeddedHandle::open(url.c_str(), nameSpace.c_str())
      ->getClasses(nameSpace.c_str())
      .size();
}

TEST_F(PolicyctlTest, ANamespaceTheRepositoryLacksIsNotFoundUnlessItsCreationIsAsked) {
  // Creates the repository first, so that the failure below concerns the absent namespace and not
  // an absent file.
  createWebRule();
  for (const char* command : {"rules", "create"}) {
    SCOPED_TRACE(command);
    std::vector<std::string> args = {"--namespace", "root/cimvv2", command};
    // "create" gets its group and name so that the namespace is the one thing wrong with the
    // command line; without them a usage error could hide the status expected here.
    if (std::string(command) == "create") args.insert(args.end(), {"web", "load"});
    const RunResult r = run(args);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err,
              "policyctl: no namespace \"root/cimvv2\" in sqlite:" + defaultRepositoryFile() +
                  "; give --create-namespace to make it with the policy schema\n");
    EXPECT_EQ(r.out, "");
  }
  // Checked after both refused commands: neither the reading nor the writing one may have made the
  // namespace as a side effect.
  EXPECT_EQ(declaredClasses(repositoryUrl(), "root/cimvv2"), 0u);
  EXPECT_EQ(ok({"--namespace", "root/cimvv2", "--create-namespace", "rules"}),
            "No rules in namespace root/cimvv2.\n");
  EXPECT_GT(declaredClasses(repositoryUrl(), "root/cimvv2"), 0u);
  EXPECT_EQ(ok({"--namespace", "root/cimvv2", "rules"}), "No rules in namespace root/cimvv2.\n");
  // The default namespace, in any spelling, is made ready without asking.
  useUrl("sqlite:" + scratch.path() + "/fresh.db");
  // The message drops the leading slash but keeps the capitals, so matching the default name
  // ignores case without rewriting what the user typed.
  EXPECT_EQ(ok({"--namespace", "/ROOT/cimv2", "rules"}), "No rules in namespace ROOT/cimv2.\n");
}

// A repository the user may read but not write (nor its directory): the
// commands that only read work, and leave no file behind. Root may write any
// file, so as root the commands run as the user nobody.
TEST_F(PolicyctlTest, ARepositoryTheUserMayOnlyReadCanBeRead) {
  const std::string dir = scratch.path() + "/shared";
  ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
  useUrl("sqlite:" + dir + "/rules.db");
  createWebRule();
  // The order matters: the rule is stored while file and directory are still writable, then both
  // are locked. The scratch directory is opened to 0755 last so that another user can pass through
  // it to reach the file.
  ASSERT_EQ(chmod((dir + "/rules.db").c_str(), 0444), 0);
  ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
  ASSERT_EQ(chmod(scratch.path().c_str(), 0755), 0);
  const auto asReader = [this](std::vector<std::string> args) {
    // Both inserts go to the front, so the later one ends up first. As root the line becomes the
    // setpriv options, then the policyctl path, then the repository arguments, then the command.
    args.insert(args.begin(), repositoryArgs.begin(), repositoryArgs.end());
    if (geteuid() != 0) return runProgram(POLICYCTL_PATH, args, env);
    args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", POLICYCTL_PATH});
    return runProgram("/usr/bin/setpriv", args, env);
  };
  const RunResult listed = asReader({"rules"});
  EXPECT_EQ(listed.status, 0) << listed.err;
  const RunResult shown = asReader({"show", "webload"});
  EXPECT_EQ(shown.status, 0) << shown.err;
  // The user may indeed not write it.
  const RunResult set = asReader({"set", "webload", "--enabled", "2"});
  // Proves that the permissions took effect; if this write succeeded, the two reads above would
  // show nothing about read-only use.
  EXPECT_EQ(set.status, 9) << set.err;
  // SQLite puts these two files beside the database in write-ahead logging mode.
  EXPECT_FALSE(fileExists(dir + "/rules.db-wal"));
  EXPECT_FALSE(fileExists(dir + "/rules.db-shm"));
  // What the owner sees.
  EXPECT_EQ(listed.out, ok({"rules"}));
  EXPECT_EQ(shown.out, ok({"show", "webload"}));
  // Removing a directory entry needs write permission on the directory, so without this an
  // ordinary user could not clear away rules.db with the scratch directory.
  chmod(dir.c_str(), 0755);
}

// Every command is a process of its own, so a rule created in memory ends with the first run and
// the second lists nothing, although the creation reported success.
TEST_F(PolicyctlTest, MemoryUrlIsFreshForEveryRun) {
  useUrl("memory:");
  EXPECT_EQ(ok({"create", "web", "load"}), "Created rule \"webload\" in group \"web\".\n");
  EXPECT_EQ(ok({"rules"}), kNoRules);
}

// The schema is read when a repository is first set up, so the two failing runs come before the
// good one. Once a repository existed, a bad --schema might no longer be noticed.
TEST_F(PolicyctlTest, SchemaOptionChoosesTheSchemaOfANewRepository) {
  const std::string missing = scratch.path() + "/missing.mof";
  RunResult r = run({"--schema", missing, "rules"});
  EXPECT_EQ(r.status, 9);
  EXPECT_EQ(r.err, "policyctl: cannot read schema file " + missing + "\n");

  const std::string broken = scratch.path() + "/broken.mof";
  writeFile(broken, "class Vantrel_PraxetPolicyRule {\n");
  r = run({"--schema", broken, "rules"});
  EXPECT_EQ(r.status, 9);
  // rfind with position 0 matches at the very start or not at all, which makes it a prefix test;
  // the rest of the line is the schema reader's own wording.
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
  EXPECT_EQ(r.err.rfind("policyctl: cannot open repository sqlite:" + file + ": ", 0), 0u) << r.err;
  std::ifstream in(file);
  // The extra parentheses keep this from being parsed as a function declaration. Reading by stream
  // buffer keeps the line end, so the comparison covers every byte of the file.
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "shopping list\n");
}

}  // namespace
}  // namespace policyctl_test

namespace policyctl_test {
namespace {

// A start that fails (here: no schema to load into the new file) removes
// the repository file it made; the next start makes it afresh.
TEST_F(PolicyctlTest, AFailedStartLeavesNoRepositoryFileBehind) {
  const RunResult failed = run({"--schema", scratch.path() + "/missing.mof", "rules"});
  EXPECT_NE(failed.status, 0);
  EXPECT_FALSE(fileExists(defaultRepositoryFile()));
  // The write-ahead log is checked too, since one left beside a removed database could be met by
  // the next start at the same path.
  EXPECT_FALSE(fileExists(defaultRepositoryFile() + "-wal"));
  // Run without --schema, so the retry succeeds from the default schema in the place where the
  // first attempt failed.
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
  // The trailing space in each part requires the name to be followed by something, while the
  // version itself is left open because it depends on the library loaded.
  for (const char* part :
       {"policyctl ", "libvela-policy ", "libvela-cim ", "libcurl ", "SQLite ", "pugixml "}) {
    EXPECT_NE(out.find(part), std::string::npos) << part << " missing from: " << out;
  }
  EXPECT_FALSE(fileExists(defaultRepositoryFile()));
}

}  // namespace
}  // namespace policyctl_test
