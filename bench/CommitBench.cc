// Committing a new rule of 10 conditions and 10 actions, and renaming a
// stored one with the mark (its instance and every member are replaced),
// into a namespace holding only that rule. The counters say how many
// requests each commit sent; the table divides the time by them.

#include <benchmark/benchmark.h>

#include <memory>

#include <vela/policy/PolicyRule.h>
#include <vela/policy/SchemaNames.h>

#include "support/BenchConfig.h"
#include "support/Floor.h"
#include "support/PolicyCorpus.h"
#include "support/Repositories.h"

namespace {

using namespace vela_bench;

constexpr int kMembers = 10;

// A new rule of kMembers conditions and kMembers actions, named `name`.
std::unique_ptr<PolicyRule> newRule(const cim::String& name) {
  std::unique_ptr<PolicyRule> rule(new PolicyRule(cim::String(kGroup)));
  rule->SetName(name, false);
  rule->SetComments("Page the on-call team when a web node runs hot & stays \"hot\"");
  rule->SetEnabled(1);
  rule->SetConditionListType(1);
  for (int i = 0; i < kMembers; ++i) {
    const cim::CIMInstance shape = conditionInstance(name, i);
    rule->AddCondition(shape.getPropertyValue(schema::kPolicyConditionName).toString(),
                       shape.getPropertyValue(schema::kTargetInstance).toString(),
                       shape.getPropertyValue(schema::kTargetVariable).toString(),
                       shape.getPropertyValue(schema::kTargetValue).toString(),
                       static_cast<unsigned short>(i % 3), static_cast<unsigned short>(i % 2),
                       cim::Bool(i % 4 == 3));
    rule->AddAction(actionInstance(name, i).getPropertyValue(schema::kPolicyActionName).toString(),
                    cim::Bool(i % 2 == 0), static_cast<unsigned short>(i + 1));
  }
  return rule;
}

void BM_CommitNewRule(benchmark::State& state, Transport transport) {
  Repository repository(transport, "commit-new");
  CountedClient counted(repository.handle());
  std::int64_t requests = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<PolicyRule> rule = newRule("commit-new");
    counted.counter->reset();
    state.ResumeTiming();
    if (!rule->CommitRuleObject(&counted.client)) state.SkipWithError("the commit failed");
    state.PauseTiming();
    requests = counted.counter->requests();
    rule->DeleteRule();
    rule->CommitRuleObject(&counted.client);
    state.ResumeTiming();
  }
  state.counters["requests"] = static_cast<double>(requests);
}

// Each iteration renames the stored rule with the mark, back and forth
// between two names.
void BM_CommitRename(benchmark::State& state, Transport transport) {
  Repository repository(transport, "commit-rename");
  CountedClient counted(repository.handle());
  std::unique_ptr<PolicyRule> rule = newRule("rename-a");
  rule->CommitRuleObject(&counted.client);
  bool toB = true;
  std::int64_t requests = 0;
  for (auto _ : state) {
    rule->SetName(toB ? "rename-b" : "rename-a", true);
    toB = !toB;
    counted.counter->reset();
    if (!rule->CommitRuleObject(&counted.client) || rule->m_conditions.size() != kMembers) {
      state.SkipWithError("the rename failed");
    }
    requests = counted.counter->requests();
  }
  state.counters["requests"] = static_cast<double>(requests);
}

BENCHMARK_CAPTURE(BM_CommitNewRule, http, Transport::kHttp)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CommitRename, http, Transport::kHttp)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CommitNewRule, sqlite, Transport::kSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CommitRename, sqlite, Transport::kSqlite)->Unit(benchmark::kMillisecond);

// The floor these figures are divided by, measured in this process between
// their repetitions.
BENCHMARK(bareCurlGetInstance)->Name("BM_CommitFloor")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
