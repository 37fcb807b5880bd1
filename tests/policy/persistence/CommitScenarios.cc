/*
 * Prepares rules with staged edits and records what committing each one without faults does. A
 * scenario stores a rule through the direct client where it needs one, loads it through the other
 * client and stages its edits, leaving the commit to faultFreeCommit. That function runs the
 * commit on a fresh store and returns the number of calls, the store's contents and the rule's
 * state. It also checks that the committed rule looks just like one loaded afresh.
 */
#include "CommitScenarios.h"

#include <gtest/gtest.h>

#include "RuleBuilder.h"

using namespace cim;

namespace persistence_test {

namespace {

// Needs neither client, as nothing is stored beforehand; the parameters are there to fit
// Scenario's prepare.
std::unique_ptr<PolicyRule> newRuleWithMembers(CIMClient&, CIMClient&) {
  std::unique_ptr<PolicyRule> rule(new PolicyRule("web"));
  rule->SetName("load", false);
  rule->SetComments("new");
  rule->AddCondition("cpu", "i", "load", "90", 2, 1, Bool(true));
  rule->AddCondition("mem", "i", "free", "10", 0);
  rule->AddAction("mail", Bool(true), 2);
  rule->AddAction("page", Bool(false));
  return rule;
}

// Covers each kind of member edit in one commit: conditions a and b are modified, c is deleted and
// d is new; action x is modified, y deleted, w new and z left alone.
std::unique_ptr<PolicyRule> mixedEdits(CIMClient& direct, CIMClient& client) {
  CIMObjectPath path = storeRule(direct, "web", "load", {"a", "b", "c"}, {"x", "y", "z"});
  std::unique_ptr<PolicyRule> rule(new PolicyRule("web", path, &client));
  rule->SetEnabled(5);
  rule->ModifyConditionTargetVariable("a", "other");
  rule->ModifyConditionConditionNegated("b", Bool(true));
  rule->DeleteCondition("c");
  rule->AddCondition("d", "i", "v", "3", 2, 2, Bool(false));
  rule->ModifyAction("x", Bool(false), 4);
  rule->DeleteAction("y");
  rule->AddAction("w", Bool(true), 1);
  return rule;
}

std::unique_ptr<PolicyRule> renameWithTheMark(CIMClient& direct, CIMClient& client) {
  CIMObjectPath path = storeRule(direct, "web", "load", {"a", "b"}, {"x", "y"});
  std::unique_ptr<PolicyRule> rule(new PolicyRule("web", path, &client));
  // Both member edits are staged before the marked rename, so the replacement has to deal with a
  // deleted and a modified condition.
  rule->DeleteCondition("b");
  rule->ModifyConditionGroupNumber("a", 3);
  rule->SetName("peak", true);
  return rule;
}

std::unique_ptr<PolicyRule> deleteRule(CIMClient& direct, CIMClient& client) {
  CIMObjectPath path = storeRule(direct, "web", "load", {"a", "b"}, {"x"});
  std::unique_ptr<PolicyRule> rule(new PolicyRule("web", path, &client));
  rule->DeleteRule();
  return rule;
}

// The rule as a fresh load would show it; a deleted rule as it stands.
std::string settledState(PolicyRule& rule, CIMClient& client) {
  // After a committed deletion there is nothing to load, so the rule is compared with itself.
  if (!rule.m_isStored) return ruleState(rule);
  PolicyRule fresh(rule.m_groupName, rule.m_rulePath, &client);
  return ruleState(fresh);
}

}  // namespace

const std::vector<Scenario>& commitScenarios() {
  static const std::vector<Scenario> scenarios = {
      {"new rule with members", newRuleWithMembers},
      {"mixed edits of a stored rule", mixedEdits},
      {"rename with the mark", renameWithTheMark},
      {"delete", deleteRule},
  };
  return scenarios;
}

Outcome faultFreeCommit(const Scenario& scenario, Backend backend) {
  PolicyStore store(backend);
  std::unique_ptr<PolicyRule> rule = scenario.prepare(store.direct(), store.client());
  // Drops the calls made while preparing, so that the count covers the commit alone.
  store.recorder().clearCalls();
  Outcome outcome;
  EXPECT_TRUE(rule->CommitRuleObject(&store.client()));
  // Count and contents are taken before settledState, whose fresh load uses the same client and is
  // not part of the commit.
  outcome.calls = store.recorder().calls().size();
  outcome.contents = store.contents();
  outcome.state = ruleState(*rule);
  EXPECT_EQ(outcome.state, settledState(*rule, store.client()));
  return outcome;
}

}  // namespace persistence_test
