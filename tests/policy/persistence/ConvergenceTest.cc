// Commits that converge from what the server holds rather than from what
// the rule remembers: an edit made after a lost reply wins over the lost
// request's values; a create that never left the client adopts nothing; a
// second fault while a first one is being repaired still ends, one clean
// commit later, where a fault-free commit ends; a delete or a rename leaves
// nothing of the old rule, also what the rule's maps never held; a member
// instance left without its association is taken over by the next create.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include <vela/cim/CIMTransaction.h>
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
using vela_test::RecordedCall;

class ConvergenceTest : public ::testing::TestWithParam<persistence_test::Backend> {};
VELA_ON_EVERY_BACKEND(ConvergenceTest);

namespace {

bool longRun() {
  const char* value = std::getenv("VELA_LONG");
  return value && std::string(value) == "1";
}

[[noreturn]] void lostConnection() {
  throw TransportException(TransportException::CONNECTION, "injected: connection reset");
}

// The 1-based number, counted from now, of the next call of `operation` on
// `shortClass` that `commit` makes, found by making the same commit on a
// twin store first.
std::size_t callNumberOf(const std::function<std::unique_ptr<PolicyRule>(PolicyStore&)>& prepare,
                         persistence_test::Backend backend, const std::string& operation,
                         const std::string& shortClass) {
  PolicyStore twin(backend);
  std::unique_ptr<PolicyRule> rule = prepare(twin);
  twin.recorder().clearCalls();
  rule->CommitRuleObject(&twin.client());
  const std::vector<std::string> traffic = twin.traffic();
  for (std::size_t i = 0; i < traffic.size(); ++i) {
    if (traffic[i] == operation + " " + shortClass) return i + 1;
  }
  ADD_FAILURE() << "no " << operation << " " << shortClass << " in the commit";
  return 0;
}

std::string valueOf(const CIMInstance& instance, const char* property) {
  return instance.getPropertyValue(property).toString().toStdString();
}

// The names of the members the server associates with the rule at `path`
// (none when the rule is gone), loaded as a fresh front end would.
std::set<std::string> storedMemberNames(CIMClient& direct, const CIMObjectPath& path) {
  std::set<std::string> names;
  try {
    PolicyRule rule("web", path, &direct);
    for (const auto& entry : rule.m_conditions) names.insert("c:" + entry.first.toStdString());
    for (const auto& entry : rule.m_actions) names.insert("a:" + entry.first.toStdString());
  } catch (const CIMException& e) {
    if (e.getErrNo() != CIM_ERR_NOT_FOUND) throw;
  }
  return names;
}

}  // namespace

// The reply of the create of `shortClass` is lost; the caller then edits
// what that create wrote; the retry adopts the instance and writes the edit.
TEST_P(ConvergenceTest, AnEditBetweenALostReplyAndTheRetryWins) {
  struct Case {
    const char* name;
    const char* lostCreate;  // short class whose create's reply is lost
    std::function<void(PolicyRule&)> edit;
    const char* storedClass;  // where the edited value is stored
    const char* property;
    std::string expected;
  };
  const Case cases[] = {
      {"rule enabled", "Rule", [](PolicyRule& r) { r.SetEnabled(5); }, "Vantrel_PraxetPolicyRule",
       "Enabled", "5"},
      {"rule description", "Rule", [](PolicyRule& r) { r.SetComments("after"); },
       "Vantrel_PraxetPolicyRule", "Description", "after"},
      {"condition value", "Condition",
       [](PolicyRule& r) { r.ModifyConditionTargetValue("cpu", "95"); },
       "Vantrel_PraxetPolicyCondition", "TargetValue", "95"},
      {"condition group", "ConditionAssoc",
       [](PolicyRule& r) { r.ModifyConditionGroupNumber("cpu", 7); },
       "Vantrel_PraxetPolicyConditionInPolicyRule", "GroupNumber", "7"},
      {"action order", "ActionAssoc", [](PolicyRule& r) { r.ModifyAction("mail", short(9)); },
       "Vantrel_PraxetPolicyActionInPolicyRule", "ActionOrder", "9"},
  };
  auto prepare = [](PolicyStore&) {
    std::unique_ptr<PolicyRule> rule(new PolicyRule("web"));
    rule->SetName("load", false);
    rule->AddCondition("cpu", "i", "load", "90", 2);
    rule->AddAction("mail", Bool(true), 2);
    return rule;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PolicyStore store(GetParam());
    std::unique_ptr<PolicyRule> rule = prepare(store);
    const std::size_t k = callNumberOf(prepare, GetParam(), "create", c.lostCreate);
    store.recorder().failAt(store.recorder().callCount() + k, lostConnection,
                            /*afterForwarding=*/true);
    EXPECT_THROW(rule->CommitRuleObject(&store.client()), TransportException);
    store.recorder().failNever();

    c.edit(*rule);
    ASSERT_TRUE(rule->CommitRuleObject(&store.client()));

    CIMInstanceEnumeration stored = store.direct().enumInstancesE(c.storedClass);
    ASSERT_TRUE(stored.hasMoreElements());
    EXPECT_EQ(valueOf(stored.nextElement(), c.property), c.expected);
    EXPECT_FALSE(stored.hasMoreElements()) << "a second instance was made";
    PolicyRule reloaded("web", rule->m_rulePath, &store.direct());
    EXPECT_EQ(ruleState(reloaded), ruleState(*rule));
  }
}

// A create that failed before any of it reached the server made nothing, so
// what another front end makes under the same keys meanwhile is not ours.
TEST_P(ConvergenceTest, ACreateThatNeverLeftTheClientAdoptsNothing) {
  struct Case {
    const char* name;
    const char* refusedCreate;
  };
  const Case cases[] = {{"rule", "Rule"}, {"condition", "Condition"}};
  auto prepare = [](PolicyStore&) {
    std::unique_ptr<PolicyRule> rule(new PolicyRule("web"));
    rule->SetName("load", false);
    rule->AddCondition("cpu", "i", "load", "90", 2);
    return rule;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PolicyStore store(GetParam());
    std::unique_ptr<PolicyRule> rule = prepare(store);
    const std::size_t k = callNumberOf(prepare, GetParam(), "create", c.refusedCreate);
    store.recorder().failAt(store.recorder().callCount() + k, [] {
      throw TransportException(TransportException::CONNECTION, "injected: could not connect")
          .setRequestMayHaveArrived(false);
    });
    EXPECT_THROW(rule->CommitRuleObject(&store.client()), TransportException);
    store.recorder().failNever();

    // Another front end makes the same rule (and condition) its own way.
    PolicyRule other("web");
    other.SetName("load", false);
    other.SetComments("theirs");
    other.AddCondition("cpu", "theirs", "load", "1", 0);
    if (std::string(c.refusedCreate) == "Condition") {
      // Our rule instance stands; theirs is this same rule, loaded.
      PolicyRule loaded("web", rule->m_rulePath, &store.direct());
      loaded.AddCondition("cpu", "theirs", "load", "1", 0);
      ASSERT_TRUE(loaded.CommitRuleObject(&store.direct()));
    } else {
      ASSERT_TRUE(other.CommitRuleObject(&store.direct()));
    }
    const std::vector<std::string> theirs = store.contents();

    try {
      rule->CommitRuleObject(&store.client());
      ADD_FAILURE() << "the retry adopted what another front end made";
    } catch (const CIMException& e) {
      EXPECT_EQ(e.getErrNo(), CIM_ERR_ALREADY_EXISTS);
    }
    EXPECT_EQ(store.contents(), theirs);
  }
}

// A lost reply at call k, then a second fault at every call j of the retry:
// a third, clean commit ends where a single fault-free commit ends. By
// default k takes the first, a middle and the last call; VELA_LONG=1 takes
// every call.
TEST_P(ConvergenceTest, ASecondFaultDuringTheRetryStillConverges) {
  for (const Scenario& scenario : persistence_test::commitScenarios()) {
    SCOPED_TRACE(scenario.name);
    const Outcome expected = faultFreeCommit(scenario, GetParam());
    std::set<std::size_t> firsts;
    if (longRun()) {
      for (std::size_t k = 1; k <= expected.calls; ++k) firsts.insert(k);
    } else {
      firsts = {1, (expected.calls + 1) / 2, expected.calls};
    }
    for (std::size_t k : firsts) {
      for (std::size_t j = 1;; ++j) {
        SCOPED_TRACE("reply lost at call " + std::to_string(k) + ", then call " +
                     std::to_string(j) + " of the retry fails");
        PolicyStore store(GetParam());
        std::unique_ptr<PolicyRule> rule = scenario.prepare(store.direct(), store.client());
        store.recorder().failAt(store.recorder().callCount() + k, lostConnection, true);
        EXPECT_THROW(rule->CommitRuleObject(&store.client()), TransportException);

        // Odd j: the second reply is lost too; even j: the call never arrives.
        store.recorder().failAt(store.recorder().callCount() + j, lostConnection, j % 2 == 1);
        bool secondFaultHit = false;
        try {
          rule->CommitRuleObject(&store.client());
        } catch (const TransportException&) {
          secondFaultHit = true;
        }
        store.recorder().failNever();
        ASSERT_TRUE(rule->CommitRuleObject(&store.client()));
        EXPECT_EQ(store.contents(), expected.contents);
        EXPECT_EQ(ruleState(*rule), expected.state);
        if (!secondFaultHit) break;  // j is past the retry's last call
      }
    }
  }
}

// A lost reply, then a failure of the lookup that would adopt what the lost
// create made: the create stays in doubt, so the next commit adopts it
// instead of failing with CIM_ERR_ALREADY_EXISTS for ever.
TEST_P(ConvergenceTest, TheDoubtStaysUntilTheAdoptingLookupSucceeds) {
  auto prepare = [](PolicyStore&) {
    std::unique_ptr<PolicyRule> rule(new PolicyRule("web"));
    rule->SetName("load", false);
    return rule;
  };
  PolicyStore store(GetParam());
  std::unique_ptr<PolicyRule> rule = prepare(store);
  const std::size_t create = callNumberOf(prepare, GetParam(), "create", "Rule");
  store.recorder().failAt(store.recorder().callCount() + create, lostConnection, true);
  EXPECT_THROW(rule->CommitRuleObject(&store.client()), TransportException);
  // The retry's create meets CIM_ERR_ALREADY_EXISTS; the lookup after it fails.
  store.recorder().failAt(store.recorder().callCount() + create + 1, lostConnection);
  EXPECT_THROW(rule->CommitRuleObject(&store.client()), TransportException);
  store.recorder().failNever();
  ASSERT_TRUE(rule->CommitRuleObject(&store.client()));
  EXPECT_TRUE(rule->m_isStored);
  EXPECT_EQ(store.direct().enumInstanceNamesE("Vantrel_PraxetPolicyRule").numberOfElements(), 1u);
}

// What the server holds for the rule that its maps lack: members another
// front end added since the load (a rename takes them along), and an
// instance keyed under the rule whose association was never made.
TEST_P(ConvergenceTest, DeleteAndRenameLeaveNothingOfTheOldRule) {
  for (bool rename : {false, true}) {
    SCOPED_TRACE(rename ? "rename" : "delete");
    PolicyStore store(GetParam());
    const std::vector<std::string> empty = store.contents();
    CIMObjectPath path = storeRule(store.direct(), "web", "load", {"a"}, {"x"});
    PolicyRule rule("web", path, &store.client());

    PolicyRule other("web", path, &store.direct());
    other.AddCondition("late", "i", "v", "1", 1);
    other.AddAction("late", Bool(true));
    ASSERT_TRUE(other.CommitRuleObject(&store.direct()));
    CIMInstance orphan("Vantrel_PraxetPolicyCondition");
    const CIMInstance a = store.direct().getInstance(rule.m_conditions.at("a")->m_conditionPath);
    for (const CIMProperty& p : a.getProperties()) orphan.setProperty(p.getName(), p.getValue());
    orphan.setProperty("PolicyConditionName", CIMValue("orphan"));
    store.direct().createInstance(orphan);

    if (rename) {
      rule.SetName("peak", true);
    } else {
      rule.DeleteRule();
    }
    ASSERT_TRUE(rule.CommitRuleObject(&store.client()));

    if (rename) {
      for (const std::string& line : store.contents()) {
        EXPECT_EQ(line.find("webload"), std::string::npos) << line;
      }
      // The members another front end added move with the rule.
      EXPECT_EQ(storedMemberNames(store.direct(), rule.m_rulePath),
                (std::set<std::string>{"a:late", "a:x", "c:a", "c:late"}));
      EXPECT_EQ(rule.m_conditions.size(), 2u);
    } else {
      EXPECT_EQ(store.contents(), empty);
    }
  }
}

// At every request of a rename cut off there, every member of the rule is
// on the server under the old rule or the new one; one more commit
// completes the rename.
TEST_P(ConvergenceTest, ARenameCutOffAnywhereLeavesEveryMember) {
  auto prepare = [](PolicyStore& store) {
    CIMObjectPath path = storeRule(store.direct(), "web", "load", {"a", "b", "c"}, {"x", "y"});
    std::unique_ptr<PolicyRule> rule(new PolicyRule("web", path, &store.client()));
    rule->SetName("peak", true);
    return rule;
  };
  const std::set<std::string> all = {"a:x", "a:y", "c:a", "c:b", "c:c"};
  PolicyStore twin(GetParam());
  std::unique_ptr<PolicyRule> probe = prepare(twin);
  const std::size_t before = twin.recorder().callCount();
  ASSERT_TRUE(probe->CommitRuleObject(&twin.client()));
  const std::size_t calls = twin.recorder().callCount() - before;
  const std::vector<std::string> finalContents = twin.contents();

  for (std::size_t k = 1; k <= calls; ++k) {
    SCOPED_TRACE("cut at call " + std::to_string(k) + " of " + std::to_string(calls));
    PolicyStore store(GetParam());
    std::unique_ptr<PolicyRule> rule = prepare(store);
    const CIMObjectPath oldPath = rule->m_rulePath;
    store.recorder().failAt(store.recorder().callCount() + k, lostConnection, k % 2 == 0);
    EXPECT_THROW(rule->CommitRuleObject(&store.client()), TransportException);
    store.recorder().failNever();

    CIMObjectPath newPath = oldPath;
    CIMPropertyArray keys;
    for (const CIMProperty& key : oldPath.getKeys()) {
      keys.push_back(key.getName().equals("PolicyRuleName")
                         ? CIMProperty(key.getName(), CIMValue("webpeak"))
                         : key);
    }
    newPath.setKeys(keys);
    std::set<std::string> onServer = storedMemberNames(store.direct(), oldPath);
    for (const std::string& name : storedMemberNames(store.direct(), newPath)) {
      onServer.insert(name);
    }
    EXPECT_EQ(onServer, all);

    ASSERT_TRUE(rule->CommitRuleObject(&store.client()));
    EXPECT_EQ(store.contents(), finalContents);
  }
}

// A command cut off between a member's two creates leaves its instance
// without an association. The next create of that member takes it over with
// the values it holds now; an instance another rule's association refers to
// is not taken.
TEST_P(ConvergenceTest, AMemberInstanceWithoutItsAssociationIsTakenOver) {
  auto prepare = [](PolicyStore& s) {
    CIMObjectPath stored = storeRule(s.direct(), "web", "load", {"a"}, {});
    std::unique_ptr<PolicyRule> rule(new PolicyRule("web", stored, &s.client()));
    rule->AddCondition("new", "i", "v", "1", 1);
    return rule;
  };
  PolicyStore store(GetParam());
  std::unique_ptr<PolicyRule> cut = prepare(store);
  const CIMObjectPath path = cut->m_rulePath;
  // The command dies after the instance's create: its rule object is gone.
  const std::size_t assoc = callNumberOf(prepare, GetParam(), "create", "ConditionAssoc");
  store.recorder().failAt(store.recorder().callCount() + assoc, lostConnection);
  EXPECT_THROW(cut->CommitRuleObject(&store.client()), TransportException);
  store.recorder().failNever();
  cut.reset();

  PolicyRule stale("web", path, &store.client());  // loaded before the take-over
  PolicyRule again("web", path, &store.client());
  EXPECT_EQ(again.m_conditions.count("new"), 0u);
  ASSERT_TRUE(again.AddCondition("new", "i2", "v2", "42", 2, 3, Bool(true)));
  ASSERT_TRUE(again.CommitRuleObject(&store.client()));
  ASSERT_EQ(again.m_conditions.count("new"), 1u);
  const PolicyCondition& taken = *again.m_conditions.at("new");
  EXPECT_EQ(taken.m_targetValue, "42");
  EXPECT_EQ(taken.m_targetInstance, "i2");
  EXPECT_EQ(taken.m_groupNumber, 3);

  // Now an association refers to it: it is a member, not debris.
  const std::vector<std::string> adopted = store.contents();
  ASSERT_TRUE(stale.AddCondition("new", "i3", "v3", "7", 0));
  try {
    stale.CommitRuleObject(&store.client());
    ADD_FAILURE() << "a member of the rule was taken over";
  } catch (const CIMException& e) {
    EXPECT_EQ(e.getErrNo(), CIM_ERR_ALREADY_EXISTS);
  }
  EXPECT_EQ(store.contents(), adopted);
}

// After a commit deleted the rule, staged member edits on the same object
// write nothing: there is no rule instance to hang them on.
TEST_P(ConvergenceTest, NoMemberIsWrittenForADeletedRule) {
  PolicyStore store(GetParam());
  const std::vector<std::string> empty = store.contents();
  CIMObjectPath path = storeRule(store.direct(), "web", "load", {"a"}, {"x"});
  PolicyRule rule("web", path, &store.client());
  rule.DeleteRule();
  ASSERT_TRUE(rule.CommitRuleObject(&store.client()));
  ASSERT_EQ(store.contents(), empty);

  store.recorder().clearCalls();
  ASSERT_TRUE(rule.AddCondition("late", "i", "v", "1", 1));
  ASSERT_TRUE(rule.AddAction("late", Bool(true)));
  EXPECT_FALSE(rule.CommitRuleObject(&store.client()));
  EXPECT_TRUE(store.traffic().empty());
  EXPECT_EQ(store.contents(), empty);
}

// A transaction rolled back on the memory store takes back the references
// it indexed too: a targeted load afterwards sees what the default loader
// sees, for an association added and for one deleted inside it.
TEST(RolledBackTransactionTest, TheTargetedLoadSeesWhatTheDefaultLoaderSees) {
  PolicyStore store;
  const CIMObjectPath path = storeRule(store.direct(), "web", "load", {"a"}, {"x"});
  {
    CIMTransaction tx = store.client().beginTransaction();
    PolicyRule rule("web", path, &store.client());
    ASSERT_TRUE(rule.AddCondition("b", "i", "v", "1", 1));
    ASSERT_TRUE(rule.DeleteAction("x"));
    ASSERT_TRUE(rule.CommitRuleObject(&store.client()));
    PolicyRule inside("web", path, &store.client(), PolicyRule::kTraverseAssociations);
    EXPECT_EQ(inside.m_conditions.size(), 2u);
    EXPECT_TRUE(inside.m_actions.empty());
  }
  PolicyRule byDefault("web", path, &store.direct());
  PolicyRule targeted("web", path, &store.direct(), PolicyRule::kTraverseAssociations);
  EXPECT_EQ(byDefault.m_conditions.size(), 1u);
  EXPECT_EQ(byDefault.m_actions.size(), 1u);
  EXPECT_EQ(ruleState(targeted), ruleState(byDefault));
}
