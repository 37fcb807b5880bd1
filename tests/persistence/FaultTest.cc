// A transport failure at each server call of a commit in turn: the error
// reaches the caller, the rule holds the flags and paths it had before the
// failed call, and one more commit without faults converges to what a single
// fault-free commit leaves, on the server and in memory.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include <vela/cim/Exception.h>
#include <vela/policy/PolicyRule.h>

#include "PolicyStore.h"
#include "RuleBuilder.h"

using namespace cim;
using persistence_test::PolicyStore;
using persistence_test::ruleState;
using persistence_test::storeRule;

namespace {

struct Scenario {
  const char* name;
  // Prepares the store through `direct` and returns the rule, with its staged
  // edits, ready for the commit through `client`.
  std::function<std::unique_ptr<PolicyRule>(CIMClient& direct, CIMClient& client)> prepare;
};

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

const Scenario kScenarios[] = {
    {"new rule with members", newRuleWithMembers},
    {"mixed edits of a stored rule", mixedEdits},
    {"rename with the mark", renameWithTheMark},
    {"delete", deleteRule},
};

// The rule as a fresh load would show it; a deleted rule as it stands.
std::string settledState(PolicyRule& rule, CIMClient& client) {
  if (!rule.m_isStored) return ruleState(rule);
  PolicyRule fresh(rule.m_groupName, rule.m_rulePath, &client);
  return ruleState(fresh);
}

// What one fault-free commit of the scenario does: its number of calls, the
// repository it leaves, and the rule's state, which is also what a fresh
// load shows.
struct Outcome {
  std::size_t calls = 0;
  std::vector<std::string> contents;
  std::string state;
};

Outcome faultFreeCommit(const Scenario& scenario, persistence_test::Backend backend) {
  PolicyStore store(backend);
  std::unique_ptr<PolicyRule> rule = scenario.prepare(store.direct(), store.client());
  store.recorder().clearCalls();
  Outcome outcome;
  EXPECT_TRUE(rule->CommitRuleObject(&store.client()));
  outcome.calls = store.recorder().calls().size();
  outcome.contents = store.contents();
  outcome.state = ruleState(*rule);
  EXPECT_EQ(outcome.state, settledState(*rule, store.client()));
  return outcome;
}

}  // namespace

class FaultTest : public ::testing::TestWithParam<persistence_test::Backend> {};
INSTANTIATE_TEST_SUITE_P(Backends, FaultTest,
                         ::testing::Values(persistence_test::Backend::Embedded,
                                           persistence_test::Backend::Http),
                         persistence_test::backendName);

TEST_P(FaultTest, EveryCallOfACommitCanFailAndTheNextCommitConverges) {
  for (const Scenario& scenario : kScenarios) {
    SCOPED_TRACE(scenario.name);

    const Outcome expected = faultFreeCommit(scenario, GetParam());
    const std::size_t calls = expected.calls;
    const std::vector<std::string>& expectedContents = expected.contents;
    const std::string& expectedState = expected.state;

    for (std::size_t k = 1; k <= calls; ++k) {
      SCOPED_TRACE("failing call " + std::to_string(k) + " of " + std::to_string(calls));
      PolicyStore store(GetParam());
      std::unique_ptr<PolicyRule> rule = scenario.prepare(store.direct(), store.client());
      std::string beforeFailedCall;
      store.recorder().failAt(store.recorder().callCount() + k, [&] {
        beforeFailedCall = ruleState(*rule);
        throw TransportException(TransportException::CONNECTION, "injected: connection reset");
      });
      EXPECT_THROW(rule->CommitRuleObject(&store.client()), TransportException);
      EXPECT_EQ(ruleState(*rule), beforeFailedCall);

      store.recorder().failNever();
      ASSERT_TRUE(rule->CommitRuleObject(&store.client()));
      EXPECT_EQ(store.contents(), expectedContents);
      EXPECT_EQ(ruleState(*rule), expectedState);
    }
  }
}

TEST_P(FaultTest, ACIMErrorOfAMemberCreateLeavesTheMemberNew) {
  PolicyStore store(GetParam());
  CIMObjectPath path = storeRule(store.direct(), "web", "load", {"a"}, {});
  // The condition instance exists already: the create is refused.
  PolicyRule rule("web", path, &store.client());
  rule.AddCondition("b", "i", "v", "1", 1);
  PolicyRule twin("web", path, &store.direct());
  twin.AddCondition("b", "i", "v", "1", 1);
  ASSERT_TRUE(twin.CommitRuleObject(&store.direct()));

  try {
    rule.CommitRuleObject(&store.client());
    FAIL() << "the commit should have thrown";
  } catch (const CIMException& e) {
    EXPECT_EQ(e.getErrNo(), CIM_ERR_ALREADY_EXISTS);
  }
  EXPECT_TRUE(rule.m_conditions.at("b")->m_isNew);
  EXPECT_FALSE(rule.m_conditions.at("b")->m_conditionPath);
}

TEST_P(FaultTest, ALostReplyAtEveryCallConvergesOnTheNextCommit) {
  // The server applied the call but its answer never arrived. The retry
  // meets what that call did: a create already made (CIM_ERR_ALREADY_EXISTS,
  // whose instance is found and adopted), a delete already done
  // (CIM_ERR_NOT_FOUND), a modify already stored.
  for (const Scenario& scenario : kScenarios) {
    SCOPED_TRACE(scenario.name);

    const Outcome expected = faultFreeCommit(scenario, GetParam());
    const std::size_t calls = expected.calls;
    const std::vector<std::string>& expectedContents = expected.contents;
    const std::string& expectedState = expected.state;

    for (std::size_t k = 1; k <= calls; ++k) {
      SCOPED_TRACE("reply lost for call " + std::to_string(k) + " of " + std::to_string(calls));
      PolicyStore store(GetParam());
      std::unique_ptr<PolicyRule> rule = scenario.prepare(store.direct(), store.client());
      store.recorder().failAt(
          store.recorder().callCount() + k,
          [] { throw TransportException(TransportException::TIMEOUT, "injected: no reply"); },
          /*afterForwarding=*/true);
      EXPECT_THROW(rule->CommitRuleObject(&store.client()), TransportException);

      store.recorder().failNever();
      ASSERT_TRUE(rule->CommitRuleObject(&store.client()));
      EXPECT_EQ(store.contents(), expectedContents);
      EXPECT_EQ(ruleState(*rule), expectedState);
    }
  }
}

TEST_P(FaultTest, AnExistingInstanceIsNotAdoptedWithoutALostReply) {
  // A create refused outright (no earlier attempt of it was lost) is the
  // caller's error: a rule of that name exists already.
  PolicyStore store(GetParam());
  storeRule(store.direct(), "web", "load", {"a"}, {});
  PolicyRule rule("web");
  rule.SetName("load", false);
  try {
    rule.CommitRuleObject(&store.client());
    FAIL() << "the commit should have thrown";
  } catch (const CIMException& e) {
    EXPECT_EQ(e.getErrNo(), CIM_ERR_ALREADY_EXISTS);
  }
  EXPECT_TRUE(rule.m_needsCreate);
  EXPECT_FALSE(rule.m_isStored);
}
