// One edit on a fleet of CIMOMs: 50 in-process vela-cimserver instances on
// memory:, each behind a proxy that adds 10 ms to every request (a CIMOM
// across a network rather than on loopback). The edit is the application of
// a rule set of 10 rules of 2 conditions and 1 action each: one policyctl
// apply. It runs three ways:
//   - policyctl --hosts, default parallelism (16 hosts at once), and 64 (all
//     50 at once);
//   - policyctl --hosts --parallel 1 (one host after the other, one process
//     per command);
//   - a shell loop running policyctl --url ... apply host by host.
// Wall time per edit of the whole fleet, policyctl's CPU time, and the
// largest resident set of a policyctl --hosts process (through GNU time).
// The rules are deleted on every host between iterations, outside the time
// measured. Quick mode: 3 hosts.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/BenchConfig.h"
#include "support/DelayProxy.h"
#include "support/Repositories.h"
#include "TemporaryDirectory.h"

extern char** environ;

namespace {

using namespace vela_bench;

constexpr std::chrono::milliseconds kAddedPerRequest{10};

constexpr int kRules = 10;

std::string ruleName(int i) { return "benchrule" + std::to_string(i); }

// The rule set: kRules rules of group "bench", each with two conditions and
// an action.
std::string ruleSet() {
  std::string text = "{\"formatVersion\": 1, \"rules\": [";
  for (int i = 0; i < kRules; ++i) {
    if (i > 0) text += ", ";
    text += "{\"name\": \"" + ruleName(i) +
            "\", \"group\": \"bench\", \"enabled\": 1, "
            "\"conditions\": [{\"name\": \"cpu\", \"instance\": \"web01\", \"variable\": "
            "\"CpuLoad\", \"operator\": \">\", \"value\": \"90\"}, {\"name\": \"mem\", "
            "\"instance\": \"web01\", \"variable\": \"MemFree\", \"operator\": \"<\", "
            "\"value\": \"5\"}], \"actions\": [{\"name\": \"alert\", \"order\": 1}]}";
  }
  return text + "]}\n";
}

struct Fleet {
  vela_test::TemporaryDirectory dir;
  std::vector<std::unique_ptr<Repository>> servers;
  std::vector<std::unique_ptr<DelayProxy>> proxies;
  std::vector<std::string> urls;
  std::string inventory;
  std::string rules;

  explicit Fleet(std::size_t hosts) {
    rules = dir.file("rules.json");
    std::ofstream(rules) << ruleSet();
    inventory = dir.file("fleet.hosts");
    std::ofstream file(inventory);
    for (std::size_t i = 0; i < hosts; ++i) {
      servers.emplace_back(new Repository(Transport::kHttp, "fleet-" + std::to_string(i), 4));
      const std::string& url = servers.back()->url();
      const int port = std::stoi(url.substr(url.rfind(':') + 1));
      proxies.emplace_back(new DelayProxy(port, kAddedPerRequest));
      urls.push_back("http://127.0.0.1:" + std::to_string(proxies.back()->port()));
      file << urls.back() << "\n";
    }
  }
};

Fleet& fleet() {
  static Fleet f(quickMode() ? 3 : 50);
  return f;
}

struct Ended {
  int status = -1;
  long maxRssKb = 0;
  double cpuSeconds = 0;  // user and system, of it and what it waited for
};

// Runs `program` with `args`, its output thrown away.
Ended spawn(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> all = {program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  Ended ended;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status)) {
      ended.status = WEXITSTATUS(status);
      ended.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  return ended;
}

// GNU time, when installed: the resident set a process spawned from this
// one reports (ru_maxrss) counts this process's own pages, which the
// spawned one shares until it executes; time's child does not.
const char kTime[] = "/usr/bin/time";

// policyctl --hosts on the fleet; `parallel` 0: the default. Its largest
// resident set comes through time, or is 0 without it.
Ended onFleet(const std::vector<std::string>& command, int parallel) {
  const std::string rssFile = fleet().dir.file("maxrss");
  const bool measured = ::access(kTime, X_OK) == 0;
  std::vector<std::string> args;
  if (measured) args = {"-f", "%M", "-o", rssFile, POLICYCTL_PATH};
  args.insert(args.end(), {"--hosts", fleet().inventory});
  if (parallel > 0) args.insert(args.end(), {"--parallel", std::to_string(parallel)});
  args.insert(args.end(), command.begin(), command.end());
  Ended ended = spawn(measured ? kTime : POLICYCTL_PATH, args);
  ended.maxRssKb = 0;
  if (measured) std::ifstream(rssFile) >> ended.maxRssKb;
  return ended;
}

// The edit, after policyctl's global options.
std::vector<std::string> edit() { return {"apply", fleet().rules}; }

// The rules gone from every host again, for the next iteration.
bool clearFleet() {
  for (int i = 0; i < kRules; ++i) {
    if (onFleet({"delete", ruleName(i)}, 64).status != 0) return false;
  }
  return true;
}

void BM_FleetEdit(benchmark::State& state) {
  const int parallel = static_cast<int>(state.range(0));
  Fleet& f = fleet();
  long maxRssKb = 0;
  double cpuSeconds = 0;
  for (auto _ : state) {
    const Ended ended = onFleet(edit(), parallel);
    if (ended.status != 0) state.SkipWithError("policyctl --hosts failed on some host");
    maxRssKb = std::max(maxRssKb, ended.maxRssKb);
    cpuSeconds += ended.cpuSeconds;
    state.PauseTiming();
    if (!clearFleet()) state.SkipWithError("the rule could not be deleted");
    state.ResumeTiming();
  }
  const double hostCommands = static_cast<double>(f.urls.size());
  state.counters["hosts"] = static_cast<double>(f.urls.size());
  state.counters["maxRssMB"] = static_cast<double>(maxRssKb) / 1024;
  // policyctl's own CPU time per command on one host.
  state.counters["cpuMsPerHostCommand"] =
      cpuSeconds * 1000 / (hostCommands * static_cast<double>(state.iterations()));
}

// The shell script that runs the edit host by host, stopping at a failure.
std::string shellLoop() {
  std::string script = "set -e\nfor url in";
  for (const std::string& url : fleet().urls) script += " " + url;
  script += "; do\n";
  script += "  \"$0\" --url \"$url\"";
  for (const std::string& word : edit()) script += " '" + word + "'";
  script += "\n";
  return script + "done\n";
}

void BM_FleetEditShellLoop(benchmark::State& state) {
  const std::string script = shellLoop();
  for (auto _ : state) {
    if (spawn("/bin/sh", {"-c", script, POLICYCTL_PATH}).status != 0) {
      state.SkipWithError("the shell loop failed");
    }
    state.PauseTiming();
    if (!clearFleet()) state.SkipWithError("the rule could not be deleted");
    state.ResumeTiming();
  }
  state.counters["hosts"] = static_cast<double>(fleet().urls.size());
}

// The parallel runs take seconds: three repetitions. The serial ones, host
// after host, take a minute and a half each: one.
void repeat(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
  if (!quickMode()) b->Repetitions(3);
}
void once(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
}

BENCHMARK(BM_FleetEdit)->ArgName("parallel")->Arg(0)->Arg(64)->Apply(repeat);
BENCHMARK(BM_FleetEdit)->ArgName("parallel")->Arg(1)->Apply(once);
BENCHMARK(BM_FleetEditShellLoop)->Apply(once);

}  // namespace

BENCHMARK_MAIN();
