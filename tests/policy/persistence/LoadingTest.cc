/*
 * Loads stored policy rules through the PolicyRule constructor, Refresh, the Enum methods and the
 * two association handlers, and checks which members and flags come out. Cases seed the repository
 * through store.direct(), which is not recorded, and load through store.client(), so call counts
 * and traffic cover the library's calls alone. The rule's member maps hold raw pointers, so a test
 * that swaps members deletes them before it clears the map.
 */
#include <gtest/gtest.h>

#include <vela/cim/Enumeration.h>
#include <vela/cim/Exception.h>
#include <vela/policy/AssociatorActionHandler.h>
#include <vela/policy/AssociatorConditionHandler.h>
#include <vela/policy/PolicyRule.h>

#include "PolicyStore.h"
#include "RuleBuilder.h"

using namespace cim;
using persistence_test::PolicyStore;
using persistence_test::storeRule;

// The fixture holds no state. The parameter picks the backend and every test builds its own
// PolicyStore from it, so nothing one test stores is seen by another.
class LoadingTest : public ::testing::TestWithParam<persistence_test::Backend> {};
VELA_ON_EVERY_BACKEND(LoadingTest);

// Finding no members is a success: both Enum calls return true here, which sets this case apart
// from the false that a missing client or path gives.
TEST_P(LoadingTest, ARuleWithoutMembersLoadsEmpty) {
  PolicyStore store(GetParam());
  CIMObjectPath path = storeRule(store.direct(), "web", "load", {}, {});
  PolicyRule rule("web", path, &store.client());
  EXPECT_TRUE(rule.m_conditions.empty());
  EXPECT_TRUE(rule.m_actions.empty());
  EXPECT_TRUE(rule.EnumCondition(&store.client()));
  EXPECT_TRUE(rule.EnumAction(&store.client()));
}

// Stages three kinds of edit without committing: a changed stored condition, a new action and a
// rule setting. Refresh must bring back the stored "1" and 0, and drop "y", which has nothing
// stored to reload.
TEST_P(LoadingTest, RefreshDropsStagedMemberEdits) {
  PolicyStore store(GetParam());
  CIMObjectPath path = storeRule(store.direct(), "web", "load", {"a"}, {"x"});
  PolicyRule rule("web", path, &store.client());
  rule.ModifyConditionTargetValue("a", "changed");
  rule.AddAction("y", Bool(true));
  rule.SetEnabled(4);
  rule.Refresh(&store.client());
  EXPECT_EQ(rule.m_conditions.at("a")->m_targetValue, "1");
  EXPECT_FALSE(rule.m_conditions.at("a")->m_isModified);
  EXPECT_EQ(rule.m_actions.count("y"), 0u);
  EXPECT_EQ(rule.m_enabled, 0);
  EXPECT_FALSE(rule.m_isModified);
}

TEST_P(LoadingTest, NullClientOrPathLoadsNothing) {
  PolicyStore store(GetParam());
  PolicyRule rule("web", CIMObjectPath(CIMNULL), &store.client());
  // A null path ends the load before any request is sent, and the constructor does not throw.
  EXPECT_TRUE(store.traffic().empty());
  // The first call has a client but a rule without a path, the second has neither. Both report
  // false rather than an empty success.
  EXPECT_FALSE(rule.EnumCondition(&store.client()));
  EXPECT_FALSE(rule.EnumAction(nullptr));

  // Members built from a null or a default-constructed path send nothing either, yet they count as
  // stored, not as new.
  PolicyCondition condition(CIMObjectPath(CIMNULL), &store.client());
  EXPECT_TRUE(condition.m_isStored);
  EXPECT_FALSE(condition.m_isNew || condition.m_isModified || condition.m_isDeleted);
  PolicyAction action(CIMObjectPath(), &store.client());
  EXPECT_TRUE(action.m_isStored);
  EXPECT_TRUE(action.m_name.empty());
  EXPECT_TRUE(store.traffic().empty());
}

// Conditions are keyed by name, so two linked instances named "a" compete for one map entry. The
// load must neither fail nor let the later one overwrite the first.
TEST_P(LoadingTest, TwoAssociationsToConditionsOfOneNameKeepTheFirst) {
  PolicyStore store(GetParam());
  CIMObjectPath path = storeRule(store.direct(), "web", "load", {"a"}, {});
  // A second condition instance named "a" (under another rule's identity),
  // linked to this rule by a second association.
  CIMObjectPath other = storeRule(store.direct(), "mail", "q", {"a"}, {});
  // Loaded just to learn the path of its condition, since storeRule returns the path of the rule.
  PolicyRule otherRule("mail", other, &store.direct());
  CIMInstance link("Vantrel_PraxetPolicyConditionInPolicyRule");
  link.setProperty("GroupComponent", CIMValue(path));
  link.setProperty("PartComponent", CIMValue(otherRule.m_conditions.at("a")->m_conditionPath));
  // Group 9 marks the second link: if it won, m_groupNumber would read 9 instead of 0.
  link.setProperty("GroupNumber", CIMValue(UInt16(9)));
  link.setProperty("ConditionNegated", CIMValue(true));
  store.direct().createInstance(link);

  PolicyRule rule("web", path, &store.client());
  ASSERT_EQ(rule.m_conditions.size(), 1u);
  EXPECT_EQ(rule.m_conditions.at("a")->m_groupNumber, 0);  // the first enumerated
}

TEST_P(LoadingTest, HandlersBuildMembersOfTheirRuleOnly) {
  PolicyStore store(GetParam());
  CIMObjectPath path = storeRule(store.direct(), "web", "load", {"a", "b"}, {"x"});
  storeRule(store.direct(), "mail", "q", {"c"}, {"y"});
  PolicyRule rule("web");
  rule.AddCondition("a", "kept", "v", "1", 1);  // already present: stays

  // The enumeration delivers the associations of "mail" too, so the handler has to filter by the
  // path given here. The rule itself was built from a name and has no stored path to compare with.
  AssociatorConditionHandler conditions(path, &rule, &store.client());
  store.client().enumInstances("Vantrel_PraxetPolicyConditionInPolicyRule", conditions);
  AssociatorActionHandler actions(path, &rule, &store.client());
  store.client().enumInstances("Vantrel_PraxetPolicyActionInPolicyRule", actions);

  ASSERT_EQ(rule.m_conditions.size(), 2u);
  EXPECT_EQ(rule.m_conditions.at("a")->m_targetInstance, "kept");
  const PolicyCondition& b = *rule.m_conditions.at("b");
  EXPECT_TRUE(b.m_isStored);
  EXPECT_EQ(b.m_targetInstance, "inst-b");
  // The path is empty but not null. A member built by the rule's own load carries the real
  // association path here.
  EXPECT_TRUE(b.m_relationPath && b.m_relationPath.isEmpty());  // left empty
  ASSERT_EQ(rule.m_actions.size(), 1u);
  EXPECT_TRUE(rule.m_actions.at("x")->m_isStored);
  EXPECT_TRUE(rule.m_actions.at("x")->m_relationPath.isEmpty());
}

TEST_P(LoadingTest, AssociationEditOfAHandlerBuiltMemberFailsWithoutARequest) {
  PolicyStore store(GetParam());
  CIMObjectPath path = storeRule(store.direct(), "web", "load", {}, {"x"});
  PolicyRule rule("web", path, &store.client());
  // Replace the loader's member by one a handler builds.
  delete rule.m_actions.begin()->second;
  // Clearing the map does not free its members, hence the delete before it; the stale pointer must
  // then leave the map.
  rule.m_actions.clear();
  AssociatorActionHandler actions(path, &rule, &store.client());
  store.client().enumInstances("Vantrel_PraxetPolicyActionInPolicyRule", actions);
  ASSERT_EQ(rule.m_actions.size(), 1u);
  // ModifyAction also accepts a Bool, so the cast selects the form that takes the action order.
  rule.ModifyAction("x", static_cast<short>(4));
  // Forgets the calls made by the load and the enumeration, so the empty traffic below speaks of
  // the commit alone.
  store.recorder().clearCalls();
  // Without an association path the modify has no target. The commit returns false instead of
  // throwing, before anything is sent.
  EXPECT_FALSE(rule.CommitRuleObject(&store.client()));
  EXPECT_TRUE(store.traffic().empty());
}

// A member a handler built knows no association path. Deleting it must still
// take its association away: one left behind would refer to an instance that
// is gone, and every later load of the rule would fail on it.
TEST_P(LoadingTest, DeletingHandlerBuiltMembersTakesTheirAssociationsAway) {
  PolicyStore store(GetParam());
  CIMObjectPath path = storeRule(store.direct(), "web", "load", {"a", "b"}, {"x", "y"});
  // This rule uses the same member names, so a delete that matched associations by member name
  // alone would take its links too.
  const CIMObjectPath mail = storeRule(store.direct(), "mail", "q", {"a"}, {"x"});
  PolicyRule rule("web", path, &store.client());
  for (auto& c : rule.m_conditions) delete c.second;
  for (auto& a : rule.m_actions) delete a.second;
  rule.m_conditions.clear();
  rule.m_actions.clear();
  AssociatorConditionHandler conditions(path, &rule, &store.client());
  store.client().enumInstances("Vantrel_PraxetPolicyConditionInPolicyRule", conditions);
  AssociatorActionHandler actions(path, &rule, &store.client());
  store.client().enumInstances("Vantrel_PraxetPolicyActionInPolicyRule", actions);
  ASSERT_EQ(rule.m_conditions.size(), 2u);
  ASSERT_EQ(rule.m_actions.size(), 2u);

  // The deletes are only staged here; the commit below carries them out.
  ASSERT_TRUE(rule.DeleteCondition("a"));
  ASSERT_TRUE(rule.DeleteAction("x"));
  ASSERT_TRUE(rule.CommitRuleObject(&store.client()));

  PolicyRule reloaded("web", path, &store.client());
  EXPECT_EQ(reloaded.m_conditions.size(), 1u);
  EXPECT_EQ(reloaded.m_conditions.count("b"), 1u);
  EXPECT_EQ(reloaded.m_actions.size(), 1u);
  EXPECT_EQ(reloaded.m_actions.count("y"), 1u);
  // Three condition associations existed, "a" and "b" of "web" and "a" of "mail". One is deleted,
  // so 2 remain; the actions add up the same way.
  EXPECT_EQ(store.direct()
                .enumInstanceNamesE("Vantrel_PraxetPolicyConditionInPolicyRule")
                .numberOfElements(),
            2u);
  EXPECT_EQ(store.direct()
                .enumInstanceNamesE("Vantrel_PraxetPolicyActionInPolicyRule")
                .numberOfElements(),
            2u);
  // The other rule's members of the same names keep theirs.
  PolicyRule other("mail", mail, &store.client());
  EXPECT_EQ(other.m_conditions.count("a"), 1u);
  EXPECT_EQ(other.m_actions.count("x"), 1u);
}

TEST_P(LoadingTest, ALoadThatFailsPartWayBuildsNoRuleAndLeaksNothing) {
  // Every call of a load can fail; the members built before it are released
  // (the leak checkers of the sanitizer and valgrind runs watch this).
  PolicyStore store(GetParam());
  CIMObjectPath path = storeRule(store.direct(), "web", "load", {"a", "b"}, {"x", "y"});
  // Measures one undisturbed load, so the loop can fail each of its calls in turn without a fixed
  // number written here.
  const std::size_t first = store.recorder().callCount();
  { PolicyRule probe("web", path, &store.client()); }
  const std::size_t calls = store.recorder().callCount() - first;
  // Keeps the loop from passing on too few calls: failures have to strike after some members are
  // built as well as before.
  ASSERT_GT(calls, 4u);
  for (std::size_t k = 1; k <= calls; ++k) {
    SCOPED_TRACE("failing call " + std::to_string(k));
    // failAt takes a position in the recorder's whole history, so k is added to the calls already
    // made: after 12 calls, k = 1 fails the 13th.
    store.recorder().failAt(store.recorder().callCount() + k, [] {
      throw TransportException(TransportException::CONNECTION, "injected: connection reset");
    });
    // No rule exists after the throw, so the test has nothing it could delete; releasing the
    // members built so far is up to the constructor.
    EXPECT_THROW(PolicyRule("web", path, &store.client()), TransportException);
    store.recorder().failNever();
  }
}
