/*
 * Commits a rule, loads it again into a second PolicyRule, and compares what was loaded with what
 * was set. The commit has to come first, because it fills in the m_rulePath from which the second
 * rule loads. The two rule objects share nothing else but the repository, so a matching value must
 * have been stored and read back.
 */
#include <gtest/gtest.h>

#include <vela/policy/PolicyRule.h>

#include "PolicyStore.h"

using namespace cim;
using persistence_test::PolicyStore;

namespace {
// Characters that XML, SQL and C strings each treat specially.
const char kAwkward[] = "a<b & \"c\" 'd'\n\ttab  two spaces > \xc3\xa9\xe2\x86\x92 ;--";
}  // namespace

// Running on both backends matters for the strings: over HTTP they are also written as XML and
// parsed again.
class RoundTripTest : public ::testing::TestWithParam<persistence_test::Backend> {};
VELA_ON_EVERY_BACKEND(RoundTripTest);

TEST_P(RoundTripTest, EveryStringFieldComesBackByteExact) {
  PolicyStore store(GetParam());
  String awkward(kAwkward);
  PolicyRule rule(String("grp ") + awkward);
  rule.SetName(awkward, false);
  rule.SetComments(awkward + " description");
  // Every field gets its own suffix, so two fields swapped on the way would not compare equal.
  rule.AddCondition(awkward, awkward + " inst", awkward + " var", awkward + " val", 1, 3,
                    Bool(true));
  rule.AddAction(awkward, Bool(false), 65535);
  ASSERT_TRUE(rule.CommitRuleObject(&store.client()));

  PolicyRule loaded(String("grp ") + awkward, rule.m_rulePath, &store.client());
  // The rule's name is the group name followed directly by the name given to SetName: group "web"
  // and name "load" would give "webload".
  EXPECT_EQ(loaded.m_name, String("grp ") + awkward + awkward);
  EXPECT_EQ(loaded.m_description, awkward + " description");
  ASSERT_EQ(loaded.m_conditions.size(), 1u);
  const PolicyCondition& c = *loaded.m_conditions.begin()->second;
  // The loaded name is also the map key, so it must survive unchanged for later lookups by name to
  // work.
  EXPECT_EQ(loaded.m_conditions.begin()->first, awkward);
  EXPECT_EQ(c.m_name, awkward);
  EXPECT_EQ(c.m_targetInstance, awkward + " inst");
  EXPECT_EQ(c.m_targetVariable, awkward + " var");
  EXPECT_EQ(c.m_targetValue, awkward + " val");
  ASSERT_EQ(loaded.m_actions.size(), 1u);
  EXPECT_EQ(loaded.m_actions.begin()->second->m_name, awkward);
}

TEST_P(RoundTripTest, LoadedMembersCarryTheirStoredValuesWithNoFlagSet) {
  PolicyStore store(GetParam());
  PolicyRule rule("web");
  rule.SetName("load", false);
  // The largest 16-bit value: a signed 16-bit step on the way would bring back -1.
  rule.SetEnabled(65535);
  rule.SetExecutionStrategy(2);
  // The last three arguments are type, group number and negation, so "cpu" has type 2 and group 5.
  // The values differ, so a mix-up shows; "mem" uses zeros and false to check that these are
  // stored and loaded too.
  rule.AddCondition("cpu", "i", "load", "90", 2, 5, Bool(true));
  rule.AddCondition("mem", "i", "free", "10", 0, 0, Bool(false));
  rule.AddAction("mail", Bool(true), 3);
  rule.AddAction("page", Bool(false), 0);
  ASSERT_TRUE(rule.CommitRuleObject(&store.client()));

  PolicyRule loaded("anything", rule.m_rulePath, &store.client());
  // The group name is the constructor's, whatever the stored GroupName holds.
  EXPECT_EQ(loaded.m_groupName, "anything");
  EXPECT_EQ(loaded.m_enabled, 65535);
  EXPECT_EQ(loaded.m_executionStrategy, 2);
  EXPECT_TRUE(loaded.m_isStored);
  EXPECT_FALSE(loaded.m_needsCreate || loaded.m_isModified || loaded.m_needsDelete);

  struct Expected {
    const char* name;
    unsigned short group;
    bool negated;
    unsigned short type;
  };
  for (const Expected& e : {Expected{"cpu", 5, true, 2}, Expected{"mem", 0, false, 0}}) {
    SCOPED_TRACE(e.name);
    const PolicyCondition& c = *loaded.m_conditions.at(e.name);
    EXPECT_EQ(c.m_groupNumber, e.group);
    EXPECT_EQ(static_cast<bool>(c.m_negated), e.negated);
    EXPECT_EQ(c.m_conditionType, e.type);
    EXPECT_FALSE(c.m_isNew || c.m_isModified || c.m_isDeleted || c.m_relationModified);
    EXPECT_TRUE(c.m_isStored);
    // The load records the path of the association as well, which a later commit needs to modify
    // that association.
    EXPECT_TRUE(c.m_relationPath && !c.m_relationPath.isEmpty());
  }
  struct ExpectedAction {
    const char* name;
    bool log;
    unsigned short order;
  };
  for (const ExpectedAction& e :
       {ExpectedAction{"mail", true, 3}, ExpectedAction{"page", false, 0}}) {
    SCOPED_TRACE(e.name);
    const PolicyAction& a = *loaded.m_actions.at(e.name);
    EXPECT_EQ(static_cast<bool>(a.m_doLog), e.log);
    EXPECT_EQ(a.m_actionOrder, e.order);
    EXPECT_FALSE(a.m_isNew || a.m_isModified || a.m_isDeleted || a.m_relationModified);
    EXPECT_TRUE(a.m_isStored);
  }
  // A stored switch compares as stored: setting it again is no edit.
  loaded.ModifyAction("page", Bool(false));
  // ModifyAction compares before it sets the flag, so an equal value gives the next commit no
  // reason to write this action.
  EXPECT_FALSE(loaded.m_actions.at("page")->m_isModified);
}
