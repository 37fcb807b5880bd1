// Update and the destructor: which members a rule destroys, and that it
// destroys each exactly once (the live-allocation count returns to where it
// was, and a double delete would crash or show under valgrind).

#include <gtest/gtest.h>

#include <memory>

#include "LiveAllocations.h"
#include "MemberState.h"

using cim::Bool;

namespace {

std::vector<std::string> conditionNames(const PolicyRule& rule) {
  std::unique_ptr<std::vector<std::string>> names(rule.FetchConditionName());
  return *names;
}

std::vector<std::string> actionNames(const PolicyRule& rule) {
  std::unique_ptr<std::vector<std::string>> names(rule.FetchActionName());
  return *names;
}

TEST(Update, RuleBuiltInMemoryLosesEveryMember) {
  PolicyRule rule("web");
  rule.SetName("load", false);
  rule.SetEnabled(1);
  const long live = liveAllocations();
  ASSERT_TRUE(rule.AddCondition("c1", "i", "v", "1", 0));
  ASSERT_TRUE(rule.AddCondition("c2", "i", "v", "1", 1, 2, Bool(true)));
  ASSERT_TRUE(rule.AddAction("a1", Bool(true)));
  ASSERT_TRUE(rule.AddAction("a2", Bool(false), 4));
  ASSERT_TRUE(rule.DeleteAction("a2"));
  const RuleState before = stateOf(rule);
  rule.Update();
  EXPECT_TRUE(rule.m_conditions.empty());
  EXPECT_TRUE(rule.m_actions.empty());
  EXPECT_EQ(stateOf(rule), before) << "the rule's own fields and flags stay";
  EXPECT_EQ(liveAllocations(), live) << "removed members must be destroyed";
}

// Loaded members are stored: Update keeps them, flags included.
TEST(Update, LoadedRuleKeepsEveryMemberAndItsFlags) {
  PolicyRule rule("web");
  ASSERT_TRUE(rule.AddCondition("c1", "i", "v", "1", 0));
  ASSERT_TRUE(rule.AddCondition("c2", "i", "v", "1", 1));
  ASSERT_TRUE(rule.AddAction("a1", Bool(true)));
  for (auto& e : rule.m_conditions) markLoaded(*e.second);
  for (auto& e : rule.m_actions) markLoaded(*e.second);
  markLoaded(rule);
  ASSERT_TRUE(rule.ModifyConditionGroupNumber("c1", 3));
  ASSERT_TRUE(rule.DeleteCondition("c2"));
  ASSERT_TRUE(rule.ModifyAction("a1", Bool(false)));
  const std::string before = membersOf(rule);
  rule.Update();
  EXPECT_EQ(membersOf(rule), before);
}

// Unstored entries first, last and side by side: removing one must not
// skip or disturb the next.
TEST(Update, MixedRuleDropsExactlyTheUnstoredMembers) {
  const long live = liveAllocations();
  {
    PolicyRule rule("web");
    for (const char* name : {"a", "b", "c", "d", "e", "f"}) {
      ASSERT_TRUE(rule.AddCondition(name, "i", "v", "1", 0));
      ASSERT_TRUE(rule.AddAction(name, Bool(true)));
    }
    for (const char* stored : {"c", "f"}) {
      markLoaded(*rule.m_conditions.at(stored));
      markLoaded(*rule.m_actions.at(stored));
    }
    markLoaded(*rule.m_conditions.at("d"));
    rule.m_conditions.at("d")->SetDeleted();
    // Deleted before it was ever stored: nothing on the server, so dropped.
    rule.m_actions.at("e")->SetDeleted();
    rule.Update();
    EXPECT_EQ(conditionNames(rule), (std::vector<std::string>{"c", "d", "f"}));
    EXPECT_EQ(actionNames(rule), (std::vector<std::string>{"c", "f"}));
    EXPECT_TRUE(rule.m_conditions.at("d")->m_isDeleted);
    rule.Update();
    EXPECT_EQ(conditionNames(rule), (std::vector<std::string>{"c", "d", "f"}));
  }
  EXPECT_EQ(liveAllocations(), live);
}

TEST(Update, AfterUpdateTheDroppedNamesCanBeAddedAgain) {
  PolicyRule rule("web");
  ASSERT_TRUE(rule.AddCondition("c1", "i", "v", "1", 0));
  ASSERT_TRUE(rule.DeleteCondition("c1"));
  ASSERT_FALSE(rule.AddCondition("c1", "i", "v", "2", 0));
  rule.Update();
  EXPECT_TRUE(rule.AddCondition("c1", "i", "v", "2", 0));
  EXPECT_EQ(rule.m_conditions.at("c1")->m_targetValue.toStdString(), "2");
}

// Every member goes, whatever its flags: deleted, new, modified, stored,
// renamed in place, and one handed over by pointer.
TEST(Destructor, DestroysEveryMemberWithStagedEdits) {
  const long live = liveAllocations();
  {
    PolicyRule rule("web");
    rule.SetName("load", true);
    rule.DeleteRule();
    ASSERT_TRUE(rule.AddCondition("new", "i", "v", "1", 0));
    ASSERT_TRUE(rule.AddCondition("deleted", "i", "v", "1", 0, 2, Bool(true)));
    ASSERT_TRUE(rule.AddCondition("stored", "i", "v", "1", 0));
    ASSERT_TRUE(rule.AddAction("new", Bool(true), 1));
    ASSERT_TRUE(rule.AddAction("deleted", Bool(true)));
    markLoaded(*rule.m_conditions.at("stored"));
    ASSERT_TRUE(rule.ModifyConditionTargetValue("stored", "9"));
    ASSERT_TRUE(rule.DeleteCondition("deleted"));
    ASSERT_TRUE(rule.DeleteAction("deleted"));
    rule.m_conditions.at("new")->SetName("renamed");
    auto* handed = new PolicyAction();
    handed->m_name = "handed";
    ASSERT_TRUE(rule.AddAction(handed));
    ASSERT_EQ(rule.m_conditions.size(), 3u);
    ASSERT_EQ(rule.m_actions.size(), 3u);
  }
  EXPECT_EQ(liveAllocations(), live);
}

}  // namespace
