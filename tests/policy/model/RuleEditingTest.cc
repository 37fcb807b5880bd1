// Editing members by name: the result for a name absent, present, and
// present but marked deleted; that a failed operation changes nothing; the
// setters each operation applies and the marks it passes; and the ownership
// rule of the pointer forms of Add.

#include <gtest/gtest.h>

#include <memory>

#include "LiveAllocations.h"
#include "MemberState.h"

using cim::Bool;
using cim::String;

namespace {

// One loaded member of each kind ("c1", "a1") and one loaded member of each
// kind marked deleted ("gone").
void addLoadedMembers(PolicyRule& rule) {
  // The trailing numbers are type 1 and group 2. The edit tables further down count on these
  // starting values.
  rule.AddCondition("c1", "inst", "cpu", "90", 1, 2, Bool(false));
  rule.AddCondition("gone", "inst", "mem", "10", 0);
  rule.AddAction("a1", Bool(true), 3);
  rule.AddAction("gone", Bool(false));
  // Marking as loaded has to come before SetDeleted, because markLoaded clears m_isDeleted and
  // would turn "gone" back into a live member.
  for (auto& entry : rule.m_conditions) markLoaded(*entry.second);
  for (auto& entry : rule.m_actions) markLoaded(*entry.second);
  rule.m_conditions.at("gone")->SetDeleted();
  rule.m_actions.at("gone")->SetDeleted();
  markLoaded(rule);
}

// GoogleTest builds a new fixture object for each test, so edits made to the rule in one test
// don't reach the next. The size checks in SetUp stop a test early if one of the four members was
// not added.
class EditedRule : public ::testing::Test {
 protected:
  void SetUp() override {
    addLoadedMembers(rule);
    ASSERT_EQ(rule.m_conditions.size(), 2u);
    ASSERT_EQ(rule.m_actions.size(), 2u);
  }

  // Also reaches members marked deleted, since deleting by name sets a mark and leaves the entry
  // in the map.
  PolicyCondition& condition(const char* name) { return *rule.m_conditions.at(name); }
  PolicyAction& action(const char* name) { return *rule.m_actions.at(name); }

  PolicyRule rule{"web"};
};

// Lambdas without captures convert to this plain function pointer. The rule is a parameter so that
// one table row can run against several rules.
typedef bool (*ByName)(PolicyRule&, const String&);

// One operation with the result expected for each condition a name can be in.
struct ResultCase {
  const char* what;
  ByName op;
  // The live member of addLoadedMembers of the operation's kind.
  const char* presentName;
  // Results for a name not in the map, for presentName, and for "gone". The first also tells the
  // kinds of operation apart: it is true for the Add rows alone, and FailedOperationChangesNothing
  // relies on that to pick a name that must fail.
  bool absent, present, presentDeleted;
};

// Add rows read true, false, false; Modify and Delete rows read false, true, true. A member marked
// deleted thus counts as present: it blocks an Add of its name and accepts a second Delete.
const ResultCase kResults[] = {
    {"AddCondition",
     [](PolicyRule& r, const String& n) { return r.AddCondition(n, "i", "v", "1", 2); }, "c1", true,
     false, false},
    {"AddCondition with group and negation",
     [](PolicyRule& r, const String& n) {
       return r.AddCondition(n, "i", "v", "1", 2, 4, Bool(true));
     },
     "c1", true, false, false},
    {"ModifyCondition",
     [](PolicyRule& r, const String& n) {
       return r.ModifyCondition(n, "i", "v", "1", 2, 4, Bool(true));
     },
     "c1", false, true, true},
    {"ModifyConditionTargetInstance",
     [](PolicyRule& r, const String& n) { return r.ModifyConditionTargetInstance(n, "i"); }, "c1",
     false, true, true},
    {"ModifyConditionTargetVariable",
     [](PolicyRule& r, const String& n) { return r.ModifyConditionTargetVariable(n, "v"); }, "c1",
     false, true, true},
    {"ModifyConditionTargetValue",
     [](PolicyRule& r, const String& n) { return r.ModifyConditionTargetValue(n, "1"); }, "c1",
     false, true, true},
    {"ModifyConditionConditionType",
     [](PolicyRule& r, const String& n) { return r.ModifyConditionConditionType(n, 2); }, "c1",
     false, true, true},
    {"ModifyConditionGroupNumber",
     [](PolicyRule& r, const String& n) { return r.ModifyConditionGroupNumber(n, 4); }, "c1", false,
     true, true},
    {"ModifyConditionConditionNegated",
     [](PolicyRule& r, const String& n) {
       return r.ModifyConditionConditionNegated(n, Bool(true));
     },
     "c1", false, true, true},
    {"DeleteCondition", [](PolicyRule& r, const String& n) { return r.DeleteCondition(n); }, "c1",
     false, true, true},
    {"AddAction", [](PolicyRule& r, const String& n) { return r.AddAction(n, Bool(false)); }, "a1",
     true, false, false},
    {"AddAction with order",
     [](PolicyRule& r, const String& n) { return r.AddAction(n, Bool(false), 8); }, "a1", true,
     false, false},
    {"ModifyAction log and order",
     [](PolicyRule& r, const String& n) { return r.ModifyAction(n, Bool(false), 8); }, "a1", false,
     true, true},
    {"ModifyAction order",
     [](PolicyRule& r, const String& n) { return r.ModifyAction(n, short(8)); }, "a1", false, true,
     true},
    {"ModifyAction log",
     [](PolicyRule& r, const String& n) { return r.ModifyAction(n, Bool(false)); }, "a1", false,
     true, true},
    {"DeleteAction", [](PolicyRule& r, const String& n) { return r.DeleteAction(n); }, "a1", false,
     true, true},
};

// Names that are not in the maps: lookups are exact, case-sensitive and
// byte-wise.
const char* const kAbsentNames[] = {"c9", "C1", "c1 ", "", "A1"};

// Each call gets its own rule because a successful one changes it: after AddCondition has accepted
// "c9", the rule is no longer the one the table describes. The empty name is tried like the
// others, so Add must accept it as a key.
TEST(EditByName, ResultDependsOnlyOnWhetherTheNameIsPresent) {
  for (const ResultCase& c : kResults) {
    SCOPED_TRACE(c.what);
    for (const char* absent : kAbsentNames) {
      SCOPED_TRACE(std::string("absent name \"") + absent + "\"");
      PolicyRule rule("web");
      addLoadedMembers(rule);
      EXPECT_EQ(c.op(rule, absent), c.absent);
    }
    PolicyRule present("web");
    addLoadedMembers(present);
    EXPECT_EQ(c.op(present, c.presentName), c.present);
    PolicyRule deleted("web");
    addLoadedMembers(deleted);
    EXPECT_EQ(c.op(deleted, "gone"), c.presentDeleted);
  }
}

// A failed Add or Modify leaves every member exactly as it was, and an Add
// that fails builds nothing that stays behind.
TEST_F(EditedRule, FailedOperationChangesNothing) {
  // All rows share the fixture's rule, which works because none of these calls may change it. The
  // baselines are taken again for each row, so a change is reported under the row that made it.
  for (const ResultCase& c : kResults) {
    SCOPED_TRACE(c.what);
    const RuleState ruleBefore = stateOf(rule);
    const std::string before = membersOf(rule);
    // Read after the two snapshots, so that the memory their strings hold is already part of the
    // baseline. Read before them, it would make that memory look like a leak.
    const long live = liveAllocations();
    // An Add fails on a taken name, whether the member is live or marked deleted. The other
    // operations fail on a name that is not in the map.
    if (c.absent) {
      EXPECT_FALSE(c.op(rule, c.presentName));
      EXPECT_FALSE(c.op(rule, "gone"));
    } else {
      EXPECT_FALSE(c.op(rule, "missing"));
    }
    EXPECT_EQ(liveAllocations(), live);
    EXPECT_EQ(membersOf(rule), before);
    EXPECT_EQ(stateOf(rule), ruleBefore);
  }
}

// The entry stays in the map after the delete, and the refused Add must not write into it: the
// instance is still "inst" rather than "x", and logging is still on although the Add asked for it
// off.
TEST_F(EditedRule, DeleteThenAddOfTheSameNameFailsUntilTheMemberIsGone) {
  ASSERT_TRUE(rule.DeleteCondition("c1"));
  EXPECT_FALSE(rule.AddCondition("c1", "x", "y", "z", 0));
  EXPECT_EQ(condition("c1").m_targetInstance.toStdString(), "inst");
  ASSERT_TRUE(rule.DeleteAction("a1"));
  EXPECT_FALSE(rule.AddAction("a1", Bool(false)));
  EXPECT_TRUE(action("a1").m_doLog);
}

// A row pairs an edit with a function that turns the snapshot taken before the edit into the one
// expected after it. Fields the function leaves alone must not change, so an extra mark fails the
// row.
struct ConditionEditCase {
  const char* what;
  bool (*op)(PolicyRule&);
  void (*expect)(ConditionState&);
};

// Each edit of the loaded "c1" (instance inst, variable cpu, value 90,
// type 1, group 2, not negated).
const ConditionEditCase kConditionEdits[] = {
    {"ModifyCondition applies every setter, marking the association",
     [](PolicyRule& r) { return r.ModifyCondition("c1", "host", "mem", "80", 2, 7, Bool(true)); },
     [](ConditionState& s) {
       // All six values differ from the loaded ones, so both marks appear: instance, variable,
       // value and type set m_isModified, while group and negation set m_relationModified.
       s.targetInstance = "host";
       s.targetVariable = "mem";
       s.targetValue = "80";
       s.conditionType = 2;
       s.groupNumber = 7;
       s.negated = true;
       s.isModified = true;
       s.relationModified = true;
     }},
    {"ModifyCondition with the held values changes nothing",
     [](PolicyRule& r) { return r.ModifyCondition("c1", "inst", "cpu", "90", 1, 2, Bool(false)); },
     [](ConditionState&) {}},
    {"ModifyCondition with only the association values changed",
     [](PolicyRule& r) { return r.ModifyCondition("c1", "inst", "cpu", "90", 1, 3, Bool(false)); },
     [](ConditionState& s) {
       // Going from group 2 to 3 marks the association alone. The other five values are the held
       // ones, and setting a held value leaves no mark, so m_isModified stays false.
       s.groupNumber = 3;
       s.relationModified = true;
     }},
    {"ModifyCondition with only the negation changed",
     [](PolicyRule& r) { return r.ModifyCondition("c1", "inst", "cpu", "90", 1, 2, Bool(true)); },
     [](ConditionState& s) {
       s.negated = true;
       s.relationModified = true;
     }},
    {"ModifyCondition with a refused type applies the rest",
     [](PolicyRule& r) { return r.ModifyCondition("c1", "inst", "cpu", "95", 7, 2, Bool(false)); },
     [](ConditionState& s) {
       // Type 7 is refused and the member keeps type 1, yet the call still returns true and the
       // value goes from 90 to 95.
       s.targetValue = "95";
       s.isModified = true;
     }},
    {"ModifyConditionTargetInstance",
     [](PolicyRule& r) { return r.ModifyConditionTargetInstance("c1", "host"); },
     [](ConditionState& s) {
       s.targetInstance = "host";
       s.isModified = true;
     }},
    {"ModifyConditionTargetVariable",
     [](PolicyRule& r) { return r.ModifyConditionTargetVariable("c1", "mem"); },
     [](ConditionState& s) {
       s.targetVariable = "mem";
       s.isModified = true;
     }},
    {"ModifyConditionTargetValue",
     [](PolicyRule& r) { return r.ModifyConditionTargetValue("c1", "80"); },
     [](ConditionState& s) {
       s.targetValue = "80";
       s.isModified = true;
     }},
    {"ModifyConditionConditionType",
     [](PolicyRule& r) { return r.ModifyConditionConditionType("c1", 0); },
     [](ConditionState& s) {
       // Type 0 is an accepted value, so the change from 1 to 0 is stored and marked. The next row
       // shows 3 being refused with no mark, though the call succeeds.
       s.conditionType = 0;
       s.isModified = true;
     }},
    {"ModifyConditionConditionType refused still succeeds",
     [](PolicyRule& r) { return r.ModifyConditionConditionType("c1", 3); }, [](ConditionState&) {}},
    {"ModifyConditionGroupNumber marks the association",
     [](PolicyRule& r) { return r.ModifyConditionGroupNumber("c1", 5); },
     [](ConditionState& s) {
       s.groupNumber = 5;
       s.relationModified = true;
     }},
    {"ModifyConditionConditionNegated marks the association",
     [](PolicyRule& r) { return r.ModifyConditionConditionNegated("c1", Bool(true)); },
     [](ConditionState& s) {
       s.negated = true;
       s.relationModified = true;
     }},
    {"DeleteCondition", [](PolicyRule& r) { return r.DeleteCondition("c1"); },
     [](ConditionState& s) { s.isDeleted = true; }},
};

TEST_F(EditedRule, ConditionEditsApplyTheirSettersWithTheirMarks) {
  for (const ConditionEditCase& c : kConditionEdits) {
    SCOPED_TRACE(c.what);
    PolicyRule r("web");
    // The arguments repeat the loaded "c1" that the table assumes; change both together. The new
    // member carries its creation marks, so markLoaded must run before the expected state is
    // copied. The rule itself is not marked loaded, and its flags are not checked here.
    ASSERT_TRUE(r.AddCondition("c1", "inst", "cpu", "90", 1, 2, Bool(false)));
    PolicyCondition& member = *r.m_conditions.at("c1");
    markLoaded(member);
    ConditionState expected = stateOf(member);
    c.expect(expected);
    EXPECT_TRUE(c.op(r));
    EXPECT_EQ(stateOf(member), expected);
    // Holds for the DeleteCondition row too, which is why the member reference can still be read
    // after the edit.
    EXPECT_EQ(r.m_conditions.size(), 1u);
  }
}

// The new values must differ from those "gone" holds (value 10, group 0, order 0), since a setter
// given the held value leaves no mark. The edits add their marks beside m_isDeleted and do not
// bring the member back.
TEST_F(EditedRule, ModifyOnAMemberMarkedDeletedStillAppliesTheSetters) {
  EXPECT_TRUE(rule.ModifyConditionTargetValue("gone", "11"));
  EXPECT_TRUE(rule.ModifyConditionGroupNumber("gone", 6));
  EXPECT_EQ(condition("gone").m_targetValue.toStdString(), "11");
  EXPECT_TRUE(condition("gone").m_isModified);
  EXPECT_TRUE(condition("gone").m_relationModified);
  EXPECT_TRUE(condition("gone").m_isDeleted);

  EXPECT_TRUE(rule.ModifyAction("gone", short(4)));
  EXPECT_EQ(action("gone").m_actionOrder, 4);
  EXPECT_TRUE(action("gone").m_relationModified);
  EXPECT_TRUE(action("gone").m_isDeleted);
}

// Same scheme as ConditionEditCase: the function edits the earlier snapshot into the expected one.
struct ActionEditCase {
  const char* what;
  bool (*op)(PolicyRule&);
  void (*expect)(ActionState&);
};

// Each edit of the loaded "a1" (logging on, order 3).
const ActionEditCase kActionEdits[] = {
    {"ModifyAction log and order",
     [](PolicyRule& r) { return r.ModifyAction("a1", Bool(false), 4); },
     [](ActionState& s) {
       // Logging belongs to the action and sets m_isModified; the order belongs to the association
       // and sets m_relationModified.
       s.doLog = false;
       s.actionOrder = 4;
       s.isModified = true;
       s.relationModified = true;
     }},
    {"ModifyAction log and the held order",
     [](PolicyRule& r) { return r.ModifyAction("a1", Bool(false), 3); },
     [](ActionState& s) {
       // Order 3 is already held, so only the change of logging leaves a mark.
       s.doLog = false;
       s.isModified = true;
     }},
    {"ModifyAction order marks the association",
     [](PolicyRule& r) { return r.ModifyAction("a1", short(9)); },
     [](ActionState& s) {
       s.actionOrder = 9;
       s.relationModified = true;
     }},
    {"ModifyAction order -1 stores 65535",
     [](PolicyRule& r) { return r.ModifyAction("a1", short(-1)); },
     [](ActionState& s) {
       // The signed argument is stored in an unsigned short, which wraps modulo 65536: -1 + 65536
       // = 65535.
       s.actionOrder = 65535;
       s.relationModified = true;
     }},
    {"ModifyAction order -32768 stores 32768",
     [](PolicyRule& r) { return r.ModifyAction("a1", short(-32768)); },
     [](ActionState& s) {
       // The lowest short wraps the same way: -32768 + 65536 = 32768.
       s.actionOrder = 32768;
       s.relationModified = true;
     }},
    {"ModifyAction with the held order changes nothing",
     [](PolicyRule& r) { return r.ModifyAction("a1", short(3)); }, [](ActionState&) {}},
    {"ModifyAction log", [](PolicyRule& r) { return r.ModifyAction("a1", Bool(false)); },
     [](ActionState& s) {
       s.doLog = false;
       s.isModified = true;
     }},
    {"ModifyAction with the held log",
     [](PolicyRule& r) { return r.ModifyAction("a1", Bool(true)); }, [](ActionState&) {}},
    {"ModifyAction with a plain bool sets the log, not the order",
     [](PolicyRule& r) { return r.ModifyAction("a1", false); },
     [](ActionState& s) {
       // The order must stay 3. If the call went to the order form, false would be stored as order
       // 0 and would mark the association instead.
       s.doLog = false;
       s.isModified = true;
     }},
    {"ModifyAction with an int literal sets the order",
     [](PolicyRule& r) { return r.ModifyAction("a1", 1); },
     [](ActionState& s) {
       // The order goes from 3 to 1. If the literal were taken as a logging value, it would equal
       // the held one and the row would see no change.
       s.actionOrder = 1;
       s.relationModified = true;
     }},
    {"DeleteAction", [](PolicyRule& r) { return r.DeleteAction("a1"); },
     [](ActionState& s) { s.isDeleted = true; }},
};

TEST_F(EditedRule, ActionEditsApplyTheirSettersWithTheirMarks) {
  for (const ActionEditCase& c : kActionEdits) {
    SCOPED_TRACE(c.what);
    PolicyRule r("web");
    // Logging on and order 3 are the starting values that the rows of kActionEdits are written
    // against.
    ASSERT_TRUE(r.AddAction("a1", Bool(true), 3));
    PolicyAction& member = *r.m_actions.at("a1");
    markLoaded(member);
    ActionState expected = stateOf(member);
    c.expect(expected);
    EXPECT_TRUE(c.op(r));
    EXPECT_EQ(stateOf(member), expected);
    EXPECT_EQ(r.m_actions.size(), 1u);
  }
}

// The two Add forms differ on purpose: the association values of a new
// condition pass no mark, the order of a new action does.
TEST(AddByName, BuildsNewMembersWithTheirMarks) {
  PolicyRule rule("web");
  ASSERT_TRUE(rule.AddCondition("plain", "inst", "cpu", "90", 2));
  ASSERT_TRUE(rule.AddCondition("grouped", "inst", "cpu", "90", 0, 4, Bool(true)));
  ASSERT_TRUE(rule.AddAction("unordered", Bool(false)));
  ASSERT_TRUE(rule.AddAction("ordered", Bool(true), 6));

  // After the negation come the two null paths, then new, modified, deleted, association modified
  // and stored. Both conditions are new and modified with null paths; "grouped" has group 4 and a
  // negation, yet its association mark is false.
  const ConditionState plain{"plain", "inst", "cpu", "90", 2,     0,     false,
                             true,    true,   true,  true, false, false, false};
  const ConditionState grouped{"grouped", "inst", "cpu", "90", 0,     4,     true,
                               true,      true,   true,  true, false, false, false};
  EXPECT_EQ(stateOf(*rule.m_conditions.at("plain")), plain);
  EXPECT_EQ(stateOf(*rule.m_conditions.at("grouped")), grouped);

  // The flags after logging are new, modified, deleted, association modified and stored. The
  // action added with logging off is modified, the one with logging on is not, and order 6 sets
  // the association mark that group 4 did not set above.
  const ActionState unordered{"unordered", 0, false, true, true, false, false, false};
  const ActionState ordered{"ordered", 6, true, true, false, false, true, false};
  EXPECT_EQ(stateOf(*rule.m_actions.at("unordered")), unordered);
  EXPECT_EQ(stateOf(*rule.m_actions.at("ordered")), ordered);

  EXPECT_FALSE(rule.m_isModified) << "adding members leaves the rule's own flags";
  EXPECT_TRUE(rule.m_needsCreate);
}

// Refusing type 3 does not make the Add fail: the condition is entered with kNoConditionType. In
// the listed text the field between the variable and the value is then empty, so it shows two line
// breaks in a row.
TEST(AddByName, ARefusedConditionTypeStillAddsTheCondition) {
  PolicyRule rule("web");
  EXPECT_TRUE(rule.AddCondition("odd", "inst", "cpu", "90", 3));
  ASSERT_EQ(rule.m_conditions.count("odd"), 1u);
  EXPECT_EQ(rule.m_conditions.at("odd")->m_conditionType, PolicyCondition::kNoConditionType);
  // The caller owns the returned vector, hence the unique_ptr. The size is asserted before at(0)
  // is used.
  std::unique_ptr<std::vector<std::string>> listed(rule.FetchCondition());
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ(listed->at(0), "odd\ninst\ncpu\n\n90\n0");
}

// Setting order 0 leaves no association mark, which shows that 0 was already held; any other
// starting order would have made this a change.
TEST(AddByName, AnActionAddedWithoutOrderKeepsOrderZero) {
  PolicyRule rule("web");
  ASSERT_TRUE(rule.AddAction("mail", Bool(true)));
  EXPECT_TRUE(rule.ModifyAction("mail", Bool(true), 0));
  EXPECT_EQ(rule.m_actions.at("mail")->m_actionOrder, 0);
  EXPECT_FALSE(rule.m_actions.at("mail")->m_relationModified);
}

// The pointer forms key the member by its name and touch no flag. When the
// name is taken the rule keeps its member and the caller keeps (and must
// delete) the object it offered; deleting it here would be a double free if
// the rule had taken it as well.
TEST(AddPointer, FreeNameTransfersOwnershipAndKeepsFlags) {
  // Counted outside the inner block, so that the rule has been destroyed and has released its
  // members before the count is compared.
  const long live = liveAllocations();
  {
    PolicyRule rule("web");
    auto* condition = new PolicyCondition();
    condition->m_name = "c1";
    markLoaded(*condition);
    // A mix of set and clear flags lets the comparison notice an Add that sets one as well as an
    // Add that clears one.
    condition->m_relationModified = true;
    const ConditionState before = stateOf(*condition);
    auto* action = new PolicyAction();
    action->m_name = "a1";
    action->m_isModified = true;
    const ActionState actionBefore = stateOf(*action);
    const RuleState ruleBefore = stateOf(rule);

    EXPECT_TRUE(rule.AddCondition(condition));
    EXPECT_TRUE(rule.AddAction(action));
    // Comparing addresses shows that the map holds the offered object itself and not a copy. The
    // pointers stay usable below because the rule is still alive.
    EXPECT_EQ(rule.m_conditions.at("c1"), condition);
    EXPECT_EQ(rule.m_actions.at("a1"), action);
    EXPECT_EQ(stateOf(*condition), before);
    EXPECT_EQ(stateOf(*action), actionBefore);
    EXPECT_EQ(stateOf(rule), ruleBefore);
  }
  EXPECT_EQ(liveAllocations(), live) << "the rule must delete the members it took";
}

TEST(AddPointer, TakenNameLeavesTheObjectWithTheCaller) {
  const long live = liveAllocations();
  {
    PolicyRule rule("web");
    ASSERT_TRUE(rule.AddCondition("c1", "inst", "cpu", "90", 1));
    ASSERT_TRUE(rule.AddAction("a1", Bool(true)));
    PolicyCondition* earlierCondition = rule.m_conditions.at("c1");
    PolicyAction* earlierAction = rule.m_actions.at("a1");

    // The unique_ptrs keep ownership and the rule gets only a raw pointer. They are destroyed
    // before the rule, so the rule must not hold these objects.
    std::unique_ptr<PolicyCondition> condition(new PolicyCondition());
    condition->m_name = "c1";
    condition->m_targetVariable = "other";
    std::unique_ptr<PolicyAction> action(new PolicyAction());
    action->m_name = "a1";

    // The result is true for a taken name as well as for a free one, unlike the forms that take a
    // name. It therefore does not say who owns the object; the pointer in the map does.
    EXPECT_TRUE(rule.AddCondition(condition.get()));
    EXPECT_TRUE(rule.AddAction(action.get()));
    EXPECT_EQ(rule.m_conditions.size(), 1u);
    EXPECT_EQ(rule.m_conditions.at("c1"), earlierCondition);
    // The offered condition has "other" as its variable, so "cpu" shows that nothing was copied
    // from it into the member already there.
    EXPECT_EQ(earlierCondition->m_targetVariable.toStdString(), "cpu");
    EXPECT_EQ(rule.m_actions.size(), 1u);
    EXPECT_EQ(rule.m_actions.at("a1"), earlierAction);
  }
  EXPECT_EQ(liveAllocations(), live);
}

// Renaming a member does not move its entry. Lookups go by the key, so the condition now named
// "after" is still edited as "before", and "after" is not found.
TEST(AddPointer, KeyIsTheNameAtInsertionTime) {
  PolicyRule rule("web");
  auto* condition = new PolicyCondition();
  condition->SetName("before");
  ASSERT_TRUE(rule.AddCondition(condition));
  condition->SetName("after");
  EXPECT_EQ(rule.m_conditions.count("before"), 1u);
  EXPECT_EQ(rule.m_conditions.count("after"), 0u);
  EXPECT_TRUE(rule.ModifyConditionTargetValue("before", "1"));
  EXPECT_FALSE(rule.ModifyConditionTargetValue("after", "1"));
}

// Null gives false and enters nothing, which matters because code that walks the maps, such as
// membersOf, dereferences each entry without a check.
TEST(AddPointer, NullPointerIsRefused) {
  PolicyRule rule("web");
  EXPECT_FALSE(rule.AddCondition(static_cast<PolicyCondition*>(nullptr)));
  EXPECT_FALSE(rule.AddAction(static_cast<PolicyAction*>(nullptr)));
  EXPECT_TRUE(rule.m_conditions.empty());
  EXPECT_TRUE(rule.m_actions.empty());
}

}  // namespace
