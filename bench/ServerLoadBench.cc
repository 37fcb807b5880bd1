// The server under load: 1, 8, as many as the machine has cores, and 32
// concurrent clients, each on its own
// kept-alive HTTP connection, mixing getInstance (8 in 10),
// enumInstanceNamesE (1 in 10) and modifyInstance (1 in 10) on a namespace
// of 10 rules. Reports throughput, median and 99th-percentile latency and
// the number of failed operations (which must be 0).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <vela/policy/SchemaNames.h>

#include "support/BenchConfig.h"
#include "support/PolicyCorpus.h"
#include "support/Repositories.h"

namespace {

using namespace vela_bench;
using Clock = std::chrono::steady_clock;

constexpr int kMaxClients = 32;

struct Served {
  // One pool thread per kept-alive connection, and some to spare.
  Repository repository{Transport::kHttp, "server-load", 2 * kMaxClients};
  std::vector<cim::CIMObjectPath> conditions;
};

// Started on first use and kept for the run.
Served& served() {
  static Served s;
  if (s.conditions.empty()) {
    addRules(s.repository.direct(), 10, 5, 5);
    cim::CIMObjectPathEnumeration names =
        s.repository.direct().enumInstanceNamesE(schema::kConditionClass);
    while (names.hasMoreElements()) s.conditions.push_back(names.nextElement());
  }
  return s;
}

struct ClientResult {
  std::vector<double> latenciesUs;
  long errors = 0;
};

// One client: operations in the fixed mix until `deadline`.
void runClient(const Served& s, int id, Clock::time_point deadline, ClientResult& result) {
  cim::CIMClient client(s.repository.newHandle(), kNameSpace);
  const cim::CIMObjectPath& own = s.conditions[id % s.conditions.size()];
  for (unsigned n = 0; Clock::now() < deadline; ++n) {
    const Clock::time_point start = Clock::now();
    try {
      switch (n % 10) {
        case 8:
          benchmark::DoNotOptimize(client.enumInstanceNamesE(schema::kConditionClass));
          break;
        case 9: {
          cim::CIMInstance instance = client.getInstance(own);
          instance.setProperty(schema::kTargetValue, cim::CIMValue(cim::String(n)));
          client.modifyInstance(instance);
          break;
        }
        default:
          benchmark::DoNotOptimize(
              client.getInstance(s.conditions[(id * 7 + n) % s.conditions.size()]));
      }
    } catch (const std::exception&) {
      ++result.errors;
    }
    result.latenciesUs.push_back(
        std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
}

double percentile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0;
  return sorted[static_cast<std::size_t>(p * (sorted.size() - 1))];
}

void BM_ServerUnderLoad(benchmark::State& state) {
  const Served& s = served();
  const int clients = static_cast<int>(state.range(0));
  const auto duration = std::chrono::milliseconds(quickMode() ? 100 : 2000);
  for (auto _ : state) {
    std::vector<ClientResult> results(clients);
    std::vector<std::thread> threads;
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + duration;
    for (int id = 0; id < clients; ++id) {
      threads.emplace_back(runClient, std::cref(s), id, deadline, std::ref(results[id]));
    }
    for (std::thread& t : threads) t.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(elapsed);

    std::vector<double> all;
    long errors = 0;
    for (const ClientResult& r : results) {
      all.insert(all.end(), r.latenciesUs.begin(), r.latenciesUs.end());
      errors += r.errors;
    }
    std::sort(all.begin(), all.end());
    state.counters["ops_per_second"] = static_cast<double>(all.size()) / elapsed;
    state.counters["p50_us"] = percentile(all, 0.50);
    state.counters["p99_us"] = percentile(all, 0.99);
    state.counters["errors"] = static_cast<double>(errors);
  }
}
// 1, 8, the core count and kMaxClients, in order, each once; only 1 in quick
// mode.
void clientCounts(benchmark::internal::Benchmark* b) {
  std::vector<std::int64_t> counts = {
      1, 8, static_cast<std::int64_t>(std::thread::hardware_concurrency()), kMaxClients};
  std::sort(counts.begin(), counts.end());
  counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
  counts.erase(std::remove_if(counts.begin(), counts.end(),
                              [](std::int64_t n) { return n < 1 || n > kMaxClients; }),
               counts.end());
  applySizes(b, counts);
}

BENCHMARK(BM_ServerUnderLoad)
    ->ArgName("clients")
    ->Apply(clientCounts)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
