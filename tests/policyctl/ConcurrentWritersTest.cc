// Many policyctl commands on one rule at once, on the default SQLite store:
// 20 add-conditions with distinct names, a rename and a set, started
// together. Each command is one transaction that begins before the rule is
// read, so they run one after the other, and every command that exited 0 is
// in the final rule: an add or set that ran after the rename finds the old
// name gone and fails cleanly (not found), every other one is on the rule.
//
// Two rounds by default; VELA_LONG=1 runs 20.

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "PolicyctlFixture.h"

namespace policyctl_test {
namespace {

constexpr int kAdds = 20;

// Runs every command in `commands` at once, each on its own thread, and
// returns their results in the same order.
std::vector<RunResult> runTogether(const std::vector<std::vector<std::string>>& commands,
                                   const Environment& env) {
  std::vector<RunResult> results(commands.size());
  std::mutex mutex;
  std::condition_variable go;
  bool started = false;
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    threads.emplace_back([&, i] {
      {
        std::unique_lock<std::mutex> lock(mutex);
        go.wait(lock, [&] { return started; });
      }
      results[i] = runProgram(POLICYCTL_PATH, commands[i], env);
    });
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    started = true;
  }
  go.notify_all();
  for (std::thread& t : threads) t.join();
  return results;
}

class ConcurrentWritersTest : public PolicyctlTest {};

TEST_F(ConcurrentWritersTest, EveryCommandThatExitedZeroIsInTheFinalRule) {
  const int rounds = longRun() ? 20 : 2;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string rule = "web" + std::to_string(round);
    const std::string renamed = "peak" + std::to_string(round);
    const std::string description = "set in round " + std::to_string(round);
    ok({"create", "web", std::to_string(round), "--description", "before"});
    ok({"add-condition", rule, "cpu", "--instance", "web01", "--variable", "CpuLoad", "--op", ">",
        "--value", "90"});

    std::vector<std::vector<std::string>> commands;
    for (int i = 0; i < kAdds; ++i) {
      commands.push_back({"add-condition", rule, "c" + std::to_string(i), "--instance", "web01",
                          "--variable", "V" + std::to_string(i), "--op", "==", "--value",
                          std::to_string(i)});
    }
    commands.push_back({"rename", rule, renamed});
    commands.push_back({"set", rule, "--description", description, "--enabled", "7"});
    const std::vector<RunResult> results = runTogether(commands, env);

    const RunResult& rename = results[kAdds];
    const RunResult& set = results[kAdds + 1];
    ASSERT_EQ(rename.status, 0) << rename.err;
    std::set<std::string> added;
    for (int i = 0; i < kAdds; ++i) {
      const RunResult& r = results[i];
      if (r.status == 0) {
        added.insert("c" + std::to_string(i));
      } else {
        // Ran after the rename: the old name is gone, nothing else failed.
        EXPECT_EQ(r.status, 3) << r.err;
        EXPECT_EQ(r.err, "policyctl: no rule \"" + rule + "\" in namespace root/cimv2\n");
        EXPECT_EQ(r.out, "");
      }
    }
    if (set.status != 0) {
      EXPECT_EQ(set.status, 3) << set.err;
      EXPECT_EQ(set.err, "policyctl: no rule \"" + rule + "\" in namespace root/cimv2\n");
    }

    EXPECT_EQ(run({"show", rule}).status, 3) << "the old name is gone";
    const nlohmann::json shown = nlohmann::json::parse(ok({"show", renamed, "--output", "json"}));
    std::set<std::string> conditions;
    for (const auto& c : shown["conditions"]) conditions.insert(c["name"].get<std::string>());
    added.insert("cpu");
    EXPECT_EQ(conditions, added);
    if (set.status == 0) {
      EXPECT_EQ(shown["description"], description);
      EXPECT_EQ(shown["enabled"], 7);
    } else {
      EXPECT_EQ(shown["description"], "before");
    }
  }
}

}  // namespace
}  // namespace policyctl_test
