// PolicyRule's own fields: the initial state, the five settings and the
// description, the two renames with and without the mark, and DeleteRule.

#include <gtest/gtest.h>

#include "MemberState.h"

using cim::String;

namespace {

// A rule of group "web" as loading leaves it, with settings that differ
// from each other so a setter writing the wrong field shows.
void loadedRule(PolicyRule& r) {
  // The fields are written directly because the setters are what is being tested. "webload" is the
  // group "web" followed by "load", so SetName("load", ...) composes exactly this name and counts
  // as no change.
  r.m_name = "webload";
  r.m_description = "peak hours";
  r.m_conditionListType = 1;
  r.m_enabled = 2;
  r.m_executionStrategy = 3;
  r.m_policyDecisionStrategy = 4;
  r.m_sequencedActions = 5;
  // Takes the rule out of the new state its constructor gave it, in which it is already flagged
  // for creation, so that flags seen later come from the setter under test.
  markLoaded(r);
}

// `apply` edits the rule and `expect` makes the same change to a snapshot taken beforehand. A case
// therefore names only what may change, and everything else in the snapshot must stay equal.
// Lambdas used here cannot capture, since they convert to plain function pointers.
struct SetterCase {
  const char* what;
  void (*apply)(PolicyRule&);
  void (*expect)(RuleState&);
};

// Each setting is tried with a value no field holds and with the one it already has; only the
// first may raise isModified. The renames follow other rules: SetName puts the group in front, so
// "mail" becomes "webmail", while SetRealName stores its text as given. Neither raises isModified,
// and the mark raises needsDelete and needsCreate together, but only if the resulting name
// differs.
const SetterCase kSetters[] = {
    {"SetConditionListType changed", [](PolicyRule& r) { r.SetConditionListType(9); },
     [](RuleState& s) {
       s.conditionListType = 9;
       s.isModified = true;
     }},
    {"SetConditionListType equal", [](PolicyRule& r) { r.SetConditionListType(1); },
     [](RuleState&) {}},
    {"SetEnabled changed", [](PolicyRule& r) { r.SetEnabled(9); },
     [](RuleState& s) {
       s.enabled = 9;
       s.isModified = true;
     }},
    {"SetEnabled equal", [](PolicyRule& r) { r.SetEnabled(2); }, [](RuleState&) {}},
    {"SetExecutionStrategy changed", [](PolicyRule& r) { r.SetExecutionStrategy(9); },
     [](RuleState& s) {
       s.executionStrategy = 9;
       s.isModified = true;
     }},
    {"SetExecutionStrategy equal", [](PolicyRule& r) { r.SetExecutionStrategy(3); },
     [](RuleState&) {}},
    {"SetPolicyDecisionStrategy changed", [](PolicyRule& r) { r.SetPolicyDecisionStrategy(9); },
     [](RuleState& s) {
       s.policyDecisionStrategy = 9;
       s.isModified = true;
     }},
    {"SetPolicyDecisionStrategy equal", [](PolicyRule& r) { r.SetPolicyDecisionStrategy(4); },
     [](RuleState&) {}},
    {"SetSequencedActions changed", [](PolicyRule& r) { r.SetSequencedActions(65535); },
     [](RuleState& s) {
       // The largest 16-bit value must come back as 65535, which a signed 16-bit field could not
       // hold.
       s.sequencedActions = 65535;
       s.isModified = true;
     }},
    {"SetSequencedActions equal", [](PolicyRule& r) { r.SetSequencedActions(5); },
     [](RuleState&) {}},
    {"SetComments changed", [](PolicyRule& r) { r.SetComments("night"); },
     [](RuleState& s) {
       s.description = "night";
       s.isModified = true;
     }},
    {"SetComments equal", [](PolicyRule& r) { r.SetComments("peak hours"); }, [](RuleState&) {}},
    {"SetName prefixes the group name", [](PolicyRule& r) { r.SetName("mail", false); },
     [](RuleState& s) { s.name = "webmail"; }},
    {"SetName with mark stages a replacement, not a modify",
     [](PolicyRule& r) { r.SetName("mail", true); },
     [](RuleState& s) {
       s.name = "webmail";
       s.needsDelete = true;
       s.needsCreate = true;
     }},
    {"SetName composing the current name changes nothing, even with mark",
     [](PolicyRule& r) { r.SetName("load", true); }, [](RuleState&) {}},
    {"SetName with the stored full name is a change (prefix added again)",
     [](PolicyRule& r) { r.SetName("webload", false); },
     [](RuleState& s) { s.name = "webwebload"; }},
    {"SetRealName stores the name unprefixed", [](PolicyRule& r) { r.SetRealName("load", false); },
     [](RuleState& s) { s.name = "load"; }},
    {"SetRealName with mark stages a replacement",
     [](PolicyRule& r) { r.SetRealName("load", true); },
     [](RuleState& s) {
       s.name = "load";
       s.needsDelete = true;
       s.needsCreate = true;
     }},
    {"SetRealName equal with mark", [](PolicyRule& r) { r.SetRealName("webload", true); },
     [](RuleState&) {}},
    {"DeleteRule stages the deletion only", [](PolicyRule& r) { r.DeleteRule(); },
     [](RuleState& s) { s.needsDelete = true; }},
};

TEST(RuleSetters, OnlyAChangedValueRaisesItsFlag) {
  for (const SetterCase& c : kSetters) {
    SCOPED_TRACE(c.what);
    PolicyRule rule("web");
    loadedRule(rule);
    // The snapshot must be taken before `apply` runs; taken after, it would already contain any
    // stray write and hide it.
    RuleState expected = stateOf(rule);
    c.expect(expected);
    c.apply(rule);
    EXPECT_EQ(stateOf(rule), expected);
  }
}

TEST(RuleSetters, RenameWithMarkKeepsAPendingModify) {
  PolicyRule rule("web");
  loadedRule(rule);
  // Changing 2 to 7 raises isModified first. The marked rename must then add its two flags without
  // clearing that one, or the pending edit would be lost.
  rule.SetEnabled(7);
  rule.SetName("mail", true);
  EXPECT_TRUE(rule.m_isModified);
  EXPECT_TRUE(rule.m_needsDelete);
  EXPECT_TRUE(rule.m_needsCreate);
}

TEST(RuleSetters, BothConstructorsMakeTheSameNewRule) {
  const String group("web");
  PolicyRule fromString(group);
  PolicyRule fromText("web");
  // The values follow RuleState's field order: four strings, five settings at 0, then five flags
  // of which only the first is raised. Reordering fields of the same type there would still
  // compile but change what this line means.
  const RuleState expected{"web", "", "", "", 0, 0, 0, 0, 0, true, false, false, false, false};
  EXPECT_EQ(stateOf(fromString), expected);
  EXPECT_EQ(stateOf(fromText), expected);
  EXPECT_TRUE(fromString.m_conditions.empty());
  EXPECT_TRUE(fromString.m_actions.empty());
  EXPECT_TRUE(static_cast<bool>(fromString.m_rulePath)) << "a new rule's path is empty, not null";
}

TEST(RuleSetters, NullGroupTextGivesAnEmptyGroup) {
  // The cast selects the constructor that takes text. Null is treated as an empty group, so the
  // prefix adds nothing and "load" stays "load".
  PolicyRule rule(static_cast<const char*>(nullptr));
  rule.SetName("load", false);
  EXPECT_EQ(rule.m_groupName.toStdString(), "");
  EXPECT_EQ(rule.m_name.toStdString(), "load");
}

// A new rule is flagged for creation already; the settings at their initial
// 0 are no change.
TEST(RuleSetters, NewRuleSettingsAtZeroAreNoChange) {
  PolicyRule rule("web");
  rule.SetConditionListType(0);
  rule.SetEnabled(0);
  rule.SetExecutionStrategy(0);
  rule.SetPolicyDecisionStrategy(0);
  rule.SetSequencedActions(0);
  rule.SetComments("");
  EXPECT_FALSE(rule.m_isModified);
  // The name was empty and becomes "webload", which is a change, so the mark raises both flags
  // even though this rule was never stored.
  rule.SetName("load", true);
  EXPECT_EQ(rule.m_name.toStdString(), "webload");
  EXPECT_TRUE(rule.m_needsDelete);
  EXPECT_TRUE(rule.m_needsCreate);
  EXPECT_FALSE(rule.m_isModified);
}

// DeleteRule leaves the members as they are: the commit removes them.
TEST(RuleSetters, DeleteRuleMarksNoMember) {
  PolicyRule rule("web");
  ASSERT_TRUE(rule.AddCondition("c1", "inst", "cpu", "90", 2));
  ASSERT_TRUE(rule.AddAction("mail", cim::Bool(true)));
  // Taken before DeleteRule, so that a flag raised on either member would make the two texts
  // differ.
  const std::string before = membersOf(rule);
  rule.DeleteRule();
  EXPECT_EQ(membersOf(rule), before);
}

}  // namespace
