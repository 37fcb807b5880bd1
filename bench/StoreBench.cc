// The embedded store on sqlite: createInstance, getInstance and
// enumInstanceNamesE in stores of 1,000, 10,000 and 100,000 instances.
// getInstance must not grow with the store (an index lookup, not a scan);
// an enumeration grows linearly.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

#include <vela/cim/CIMClient.h>
#include <vela/cim/EmbeddedHandle.h>
#include <vela/policy/SchemaNames.h>

#include "support/BenchConfig.h"
#include "support/PolicyCorpus.h"
#include "TemporaryDirectory.h"

namespace {

using namespace vela_bench;

// One sqlite: store holding `size` condition instances, and a sample of
// their paths spread evenly over the store.
struct Store {
  std::unique_ptr<cim::CIMClient> client;
  std::vector<cim::CIMObjectPath> sample;
};

const cim::String& ruleName() {
  static const cim::String name =
      ruleInstance(0).getPropertyValue(schema::kPolicyRuleName).toString();
  return name;
}

// Built on first use and kept for the whole run: filling the largest store
// takes one committed transaction per instance.
Store& storeOf(std::int64_t size) {
  static vela_test::TemporaryDirectory dir;
  static std::map<std::int64_t, Store> stores;
  Store& store = stores[size];
  if (store.client) return store;
  store.client.reset(
      new cim::CIMClient(sqliteURL(dir.file("store-" + std::to_string(size) + ".db")), kNameSpace));
  addComputerSystem(*store.client);
  const std::int64_t step = size / 1000 > 0 ? size / 1000 : 1;
  for (std::int64_t i = 0; i < size; ++i) {
    const cim::CIMObjectPath path =
        store.client->createInstance(conditionInstance(ruleName(), static_cast<int>(i)));
    if (i % step == 0) store.sample.push_back(path);
  }
  return store;
}

void storeSizes(benchmark::internal::Benchmark* b) { applySizes(b, {1000, 10000, 100000}); }

// Each iteration creates one more instance; the timer is paused while it is
// deleted again, so the store keeps its size.
void BM_SqliteCreateInstance(benchmark::State& state) {
  Store& store = storeOf(state.range(0));
  int next = static_cast<int>(state.range(0)) + 1000000;
  for (auto _ : state) {
    const cim::CIMObjectPath path =
        store.client->createInstance(conditionInstance(ruleName(), next++));
    state.PauseTiming();
    store.client->deleteInstance(path);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SqliteCreateInstance)->Apply(storeSizes)->Unit(benchmark::kMicrosecond);

void BM_SqliteGetInstance(benchmark::State& state) {
  Store& store = storeOf(state.range(0));
  std::size_t next = 0;
  for (auto _ : state) {
    cim::CIMInstance instance = store.client->getInstance(store.sample[next]);
    benchmark::DoNotOptimize(instance);
    next = (next + 1) % store.sample.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SqliteGetInstance)->Apply(storeSizes)->Unit(benchmark::kMicrosecond);

void BM_SqliteEnumInstanceNames(benchmark::State& state) {
  Store& store = storeOf(state.range(0));
  for (auto _ : state) {
    cim::CIMObjectPathEnumeration names = store.client->enumInstanceNamesE(schema::kConditionClass);
    if (names.numberOfElements() != static_cast<std::size_t>(state.range(0))) {
      state.SkipWithError("wrong number of names");
    }
    benchmark::DoNotOptimize(names);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SqliteEnumInstanceNames)->Apply(storeSizes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
