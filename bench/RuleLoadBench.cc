// Loading one stored rule of 5 conditions and 5 actions with the loading
// constructor, from namespaces holding 10, 100 and 1,000 such rules. The
// default loader fetches every association of the namespace (one getInstance
// each), so its requests grow with the namespace; the targeted load
// (kTraverseAssociations) sends References and Associators per association
// class, whatever the namespace holds. Beside them: the bulk load of every
// rule of the namespace (LoadPolicyRules, what `policyctl rules` reads), and
// the commit of one condition's change on a rule that keeps the targeted
// load (its reload included). The counters say how many requests went out,
// and the table divides the time by them.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

#include <vela/policy/PolicyRule.h>
#include <vela/policy/RuleSet.h>

#include "support/BenchConfig.h"
#include "support/Floor.h"
#include "support/PolicyCorpus.h"
#include "support/Repositories.h"

namespace {

using namespace vela_bench;

constexpr int kConditions = 5;
constexpr int kActions = 5;

struct Namespace {
  std::unique_ptr<Repository> repository;
  std::vector<cim::CIMObjectPath> rules;
};

// Filled on first use and kept for the run.
Namespace& namespaceOf(Transport transport, std::int64_t rules) {
  static std::map<std::pair<Transport, std::int64_t>, Namespace> all;
  Namespace& ns = all[{transport, rules}];
  if (ns.repository) return ns;
  ns.repository.reset(new Repository(transport, "rules-" + std::to_string(rules)));
  ns.rules = addRules(ns.repository->direct(), static_cast<int>(rules), kConditions, kActions);
  return ns;
}

bool complete(const PolicyRule& rule) {
  return rule.m_conditions.size() == kConditions && rule.m_actions.size() == kActions;
}

void loadRule(benchmark::State& state, Transport transport, PolicyRule::MemberLoading loading) {
  Namespace& ns = namespaceOf(transport, state.range(0));
  CountedClient counted(ns.repository->handle());
  const cim::CIMObjectPath& path = ns.rules[ns.rules.size() / 2];
  std::int64_t requests = 0;
  for (auto _ : state) {
    counted.counter->reset();
    PolicyRule rule(kGroup, path, &counted.client, loading);
    if (!complete(rule)) state.SkipWithError("the rule loaded with the wrong members");
    requests = counted.counter->requests();
  }
  state.counters["requests"] = static_cast<double>(requests);
}

void BM_LoadRule(benchmark::State& state, Transport transport) {
  loadRule(state, transport, PolicyRule::kEnumerateAssociations);
}

void BM_LoadRuleTargeted(benchmark::State& state, Transport transport) {
  loadRule(state, transport, PolicyRule::kTraverseAssociations);
}

void BM_LoadAllRules(benchmark::State& state, Transport transport) {
  Namespace& ns = namespaceOf(transport, state.range(0));
  CountedClient counted(ns.repository->handle());
  std::int64_t requests = 0;
  for (auto _ : state) {
    counted.counter->reset();
    const PolicyRuleList rules = LoadPolicyRules(&counted.client);
    bool right = rules.size() == ns.rules.size();
    for (const auto& rule : rules) right = right && complete(*rule);
    if (!right) state.SkipWithError("the namespace loaded with the wrong rules");
    requests = counted.counter->requests();
  }
  state.counters["requests"] = static_cast<double>(requests);
}

void BM_CommitCondition(benchmark::State& state, Transport transport) {
  Namespace& ns = namespaceOf(transport, state.range(0));
  CountedClient counted(ns.repository->handle());
  PolicyRule rule(kGroup, ns.rules[ns.rules.size() / 2], &counted.client,
                  PolicyRule::kTraverseAssociations);
  const cim::String name = rule.m_conditions.begin()->first;
  std::int64_t requests = 0;
  int round = 0;
  for (auto _ : state) {
    rule.ModifyConditionTargetValue(name, cim::String(std::to_string(++round % 2)));
    counted.counter->reset();
    if (!rule.CommitRuleObject(&counted.client) || !complete(rule)) {
      state.SkipWithError("the commit failed");
    }
    requests = counted.counter->requests();
  }
  state.counters["requests"] = static_cast<double>(requests);
}

void namespaceSizes(benchmark::internal::Benchmark* b) {
  applySizes(b, {10, 100, 1000});
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(BM_LoadRule, http, Transport::kHttp)->Apply(namespaceSizes);
BENCHMARK_CAPTURE(BM_LoadRule, sqlite, Transport::kSqlite)->Apply(namespaceSizes);
BENCHMARK_CAPTURE(BM_LoadRuleTargeted, http, Transport::kHttp)->Apply(namespaceSizes);
BENCHMARK_CAPTURE(BM_LoadRuleTargeted, sqlite, Transport::kSqlite)->Apply(namespaceSizes);
BENCHMARK_CAPTURE(BM_LoadAllRules, http, Transport::kHttp)->Apply(namespaceSizes);
BENCHMARK_CAPTURE(BM_LoadAllRules, sqlite, Transport::kSqlite)->Apply(namespaceSizes);
BENCHMARK_CAPTURE(BM_CommitCondition, http, Transport::kHttp)->Apply(namespaceSizes);
BENCHMARK_CAPTURE(BM_CommitCondition, sqlite, Transport::kSqlite)->Apply(namespaceSizes);

// The floor these figures are divided by, measured in this process between
// their repetitions.
BENCHMARK(bareCurlGetInstance)->Name("BM_LoadFloor")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
