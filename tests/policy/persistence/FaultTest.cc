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

#include "CommitScenarios.h"
#include "PolicyStore.h"
#include "RuleBuilder.h"

using namespace cim;
using persistence_test::faultFreeCommit;
using persistence_test::Outcome;
using persistence_test::PolicyStore;
using persistence_test::ruleState;
using persistence_test::Scenario;
using persistence_test::storeRule;

class FaultTest : public ::testing::TestWithParam<persistence_test::Backend> {};
VELA_ON_EVERY_BACKEND(FaultTest);

namespace {

// How call k of the commit fails: before the server sees it (the rule must
// then hold what it held before that call), or after the server applied it
// with the answer lost.
enum class Fault { BeforeTheServer, ReplyLost };

// For every scenario and every call k of its commit: the commit with call k
// failing throws, and one more commit without faults converges to what a
// single fault-free commit leaves, on the server and in memory.
void failEveryCallInTurn(persistence_test::Backend backend, Fault fault) {
  for (const Scenario& scenario : persistence_test::commitScenarios()) {
    SCOPED_TRACE(scenario.name);
    const Outcome expected = faultFreeCommit(scenario, backend);
    for (std::size_t k = 1; k <= expected.calls; ++k) {
      SCOPED_TRACE("failing call " + std::to_string(k) + " of " + std::to_string(expected.calls));
      PolicyStore store(backend);
      std::unique_ptr<PolicyRule> rule = scenario.prepare(store.direct(), store.client());
      std::string beforeFailedCall;
      store.recorder().failAt(
          store.recorder().callCount() + k,
          [&] {
            beforeFailedCall = ruleState(*rule);
            throw TransportException(TransportException::CONNECTION, "injected: connection reset");
          },
          /*afterForwarding=*/fault == Fault::ReplyLost);
      EXPECT_THROW(rule->CommitRuleObject(&store.client()), TransportException);
      if (fault == Fault::BeforeTheServer) {
        EXPECT_EQ(ruleState(*rule), beforeFailedCall);
      }

      store.recorder().failNever();
      ASSERT_TRUE(rule->CommitRuleObject(&store.client()));
      EXPECT_EQ(store.contents(), expected.contents);
      EXPECT_EQ(ruleState(*rule), expected.state);
    }
  }
}

}  // namespace

TEST_P(FaultTest, EveryCallOfACommitCanFailAndTheNextCommitConverges) {
  failEveryCallInTurn(GetParam(), Fault::BeforeTheServer);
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
  failEveryCallInTurn(GetParam(), Fault::ReplyLost);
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
