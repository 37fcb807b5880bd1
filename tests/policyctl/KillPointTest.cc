// Every editing command of policyctl, on the default SQLite store, killed
// (SIGKILL) right after each of its requests: the store is then exactly as
// it was before the command. The command is one transaction whose COMMIT
// follows its last request, so no kill point leaves any part of it behind,
// and a command that is not killed leaves exactly the state its
// uninterrupted run leaves.
//
// By default each command is cut at its first and last request and two in
// between; VELA_LONG=1 cuts it at every one. A commit that the disk refuses
// leaves the store as it was too.

#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "PolicyctlFixture.h"
#include "StoreDump.h"

namespace policyctl_test {
namespace {

// Where a case's arguments name the store itself (demo writes to a
// temporary file unless --url is given).
const char kStoreUrl[] = "{store}";

// The store a command starts from.
enum class Fixture {
  kWebRule,  // rule "webload": conditions cpu and memory, actions alert and page
  kEmpty,    // made ready (schema, computer system), no rules
};

struct CutCase {
  const char* name;
  Fixture fixture;
  std::vector<std::string> args;
};

const CutCase kCases[] = {
    {"create",
     Fixture::kWebRule,
     {"create", "backup", "nightly", "--description", "Nightly window", "--enabled", "1"}},
    {"set",
     Fixture::kWebRule,
     {"set", "webload", "--description", "Changed", "--enabled", "0", "--decision-strategy", "2"}},
    {"rename", Fixture::kWebRule, {"rename", "webload", "webpeak"}},
    {"delete", Fixture::kWebRule, {"delete", "webload"}},
    {"add_condition",
     Fixture::kWebRule,
     {"add-condition", "webload", "disk", "--instance", "web01", "--variable", "DiskFreeMB", "--op",
      "<", "--value", "100", "--group", "2"}},
    {"modify_condition",
     Fixture::kWebRule,
     {"modify-condition", "webload", "cpu", "--op", ">=", "--value", "95"}},
    {"delete_condition", Fixture::kWebRule, {"delete-condition", "webload", "memory"}},
    {"add_action",
     Fixture::kWebRule,
     {"add-action", "webload", "mail", "--no-log", "--order", "3"}},
    {"modify_action", Fixture::kWebRule, {"modify-action", "webload", "alert", "--no-log"}},
    {"delete_action", Fixture::kWebRule, {"delete-action", "webload", "page"}},
    {"demo", Fixture::kEmpty, {"--url", kStoreUrl, "demo"}},
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class KillPointTest : public PolicyctlTest, public ::testing::WithParamInterface<CutCase> {
 protected:
  void SetUp() override {
    if (GetParam().fixture == Fixture::kWebRule) {
      createWebRule();
      ok({"add-condition", "webload", "memory", "--instance", "web01", "--variable", "FreeMemoryMB",
          "--op", "<", "--value", "512"});
      ok({"add-action", "webload", "page", "--no-log", "--order", "2"});
    } else {
      ok({"rules"});
    }
    m_pristine = scratch.path() + "/pristine";
    copyStoreDirectory(storeDirectory(), m_pristine);
    m_before = dumpStore(defaultRepositoryFile());
    ASSERT_FALSE(m_before.empty());
  }

  std::string storeDirectory() const { return dataHome() + "/vela-policy"; }

  std::vector<std::string> commandArgs() const {
    std::vector<std::string> args = GetParam().args;
    for (std::string& a : args) {
      if (a == kStoreUrl) a = "sqlite:" + defaultRepositoryFile();
    }
    return args;
  }

  // Runs the command through policyctl_killpoint on a fresh copy of the
  // store, with `extra` in its environment.
  RunResult runFromPristine(const Environment& extra) const {
    copyStoreDirectory(m_pristine, storeDirectory());
    Environment all = env;
    all.insert(extra.begin(), extra.end());
    return runProgram(POLICYCTL_KILLPOINT_PATH, commandArgs(), all);
  }

  std::string m_pristine;
  std::vector<std::string> m_before;
};

// The k to cut at: all of 0..n under VELA_LONG=1, else the first, the last
// and two in between.
std::set<long> cutPoints(long n) {
  std::set<long> points;
  if (longRun()) {
    for (long k = 0; k <= n; ++k) points.insert(k);
  } else {
    points = {0, n / 3, (2 * n) / 3, n};
  }
  return points;
}

TEST_P(KillPointTest, AKillAfterAnyRequestLeavesTheStoreAsItWasBefore) {
  const std::string countFile = scratch.path() + "/requests";
  const RunResult whole = runFromPristine({{"VELA_COUNT_REQUESTS", countFile}});
  ASSERT_EQ(whole.status, 0) << whole.err;
  ASSERT_NE(whole.out, "");
  long n = -1;
  std::ifstream(countFile) >> n;
  ASSERT_GT(n, 0) << "no request counted";
  const std::vector<std::string> after = dumpStore(defaultRepositoryFile());
  ASSERT_NE(after, m_before) << "the command changed nothing";

  for (long k : cutPoints(n)) {
    SCOPED_TRACE("killed after request " + std::to_string(k) + " of " + std::to_string(n));
    const RunResult cut = runFromPristine({{"VELA_KILL_AFTER_REQUEST", std::to_string(k)}});
    EXPECT_EQ(cut.signal, SIGKILL) << "status " << cut.status << "\n" << cut.err;
    EXPECT_EQ(cut.out, "") << "reported before its commit";
    EXPECT_EQ(dumpStore(defaultRepositoryFile()), m_before);
  }

  SCOPED_TRACE("a kill point past the last request");
  const RunResult uncut = runFromPristine({{"VELA_KILL_AFTER_REQUEST", std::to_string(n + 1)}});
  EXPECT_EQ(uncut.status, 0) << uncut.err;
  EXPECT_EQ(uncut.out, whole.out);
  EXPECT_EQ(dumpStore(defaultRepositoryFile()), after);
}

// A full disk, as a writer sees it: a file size limit (with SIGXFSZ
// ignored, so that the write fails instead of the process dying) that leaves
// room for SQLite's shared-memory file (32 KiB) but not for the commit's
// write-ahead log.
class FullDiskTest : public PolicyctlTest {
 protected:
  static constexpr int kLimitKiB = 36;
  static constexpr int kConditions = 20;

  // Runs policyctl `args` under the limit.
  RunResult runOnFullDisk(const std::vector<std::string>& args) const {
    const std::string command =
        "trap '' XFSZ; ulimit -f " + std::to_string(kLimitKiB) + "; exec \"$0\" \"$@\"";
    std::vector<std::string> shellArgs = {"-c", command, POLICYCTL_PATH};
    shellArgs.insert(shellArgs.end(), args.begin(), args.end());
    return runProgram("/bin/bash", shellArgs, env);
  }
};

TEST_F(FullDiskTest, ACommitThatCannotBeWrittenLeavesTheStoreAsItWas) {
  // Each case writes more than the limit: 20 conditions of 2000 bytes
  // created again under the new name, or one value of 64 KiB.
  const std::string big(2000, 'v'), huge(64 * 1024, 'h');
  ok({"create", "web", "load"});
  for (int i = 0; i < kConditions; ++i) {
    ok({"add-condition", "webload", "c" + std::to_string(i), "--instance", "web01", "--variable",
        "V", "--op", ">", "--value", big});
  }
  const std::vector<std::string> before = dumpStore(defaultRepositoryFile());
  const std::vector<std::vector<std::string>> commands = {
      {"rename", "webload", "webpeak"},
      {"add-condition", "webload", "huge", "--instance", "web01", "--variable", "V", "--op", ">",
       "--value", huge},
      {"set", "webload", "--description", huge},
  };
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command[0]);
    const RunResult r = runOnFullDisk(command);
    EXPECT_EQ(r.status, 9) << r.err;
    // One line naming the repository file.
    EXPECT_EQ(r.err.rfind("policyctl: sqlite:" + defaultRepositoryFile() + ": ", 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(dumpStore(defaultRepositoryFile()), before);
  }
  // Without the limit the same command goes through.
  ok({"rename", "webload", "webpeak"});
  EXPECT_NE(dumpStore(defaultRepositoryFile()), before);
}

INSTANTIATE_TEST_SUITE_P(EditingCommands, KillPointTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CutCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace policyctl_test
