// PolicyCondition: the initial state, and the flag rule of every setter:
// only a changed value is stored and raises its flag, and the association
// values raise theirs only with the mark.

#include <gtest/gtest.h>

#include <vela/cim/CIMValue.h>

#include "MemberState.h"

using cim::String;

namespace {

// A condition as loading leaves it: all values set, stored, no flag.
void loadedCondition(PolicyCondition& c) {
  c.m_name = "c1";
  c.m_targetInstance = "inst";
  c.m_targetVariable = "cpu";
  c.m_targetValue = "90";
  // Type 1 lies between the other accepted codes, 0 and 2, so the table can change it in both
  // directions.
  c.m_conditionType = 1;
  c.m_groupNumber = 2;
  c.m_negated = false;
  markLoaded(c);
}

// One setter call and its effect. Captureless lambdas convert to these plain function pointers, so
// a row cannot carry state from one case to the next.
struct SetterCase {
  const char* what;
  void (*apply)(PolicyCondition&);
  // Turns the loaded state into the expected one.
  void (*expect)(ConditionState&);
};

// The setters fall into three groups. A new name raises isNew, target and type changes raise
// isModified, and group number and negation raise relationModified, but only with the mark. Equal
// values leave the state untouched, and so do the type codes 3 and 65535, which are refused.
const SetterCase kSetters[] = {
    {"SetName changed marks new, not modified", [](PolicyCondition& c) { c.SetName("c2"); },
     [](ConditionState& s) {
       s.name = "c2";
       // A renamed condition counts as one still to be created, so isNew goes up although the
       // loaded state is stored, and isModified stays down.
       s.isNew = true;
     }},
    {"SetName equal changes nothing", [](PolicyCondition& c) { c.SetName("c1"); },
     [](ConditionState&) {}},
    {"SetName differing in case only is a change", [](PolicyCondition& c) { c.SetName("C1"); },
     [](ConditionState& s) {
       s.name = "C1";
       s.isNew = true;
     }},
    {"SetTargetInstance changed", [](PolicyCondition& c) { c.SetTargetInstance(String("other")); },
     [](ConditionState& s) {
       s.targetInstance = "other";
       s.isModified = true;
     }},
    {"SetTargetInstance equal", [](PolicyCondition& c) { c.SetTargetInstance(String("inst")); },
     [](ConditionState&) {}},
    {"SetTargetVariable changed", [](PolicyCondition& c) { c.SetTargetVariable("mem"); },
     [](ConditionState& s) {
       s.targetVariable = "mem";
       s.isModified = true;
     }},
    {"SetTargetVariable equal", [](PolicyCondition& c) { c.SetTargetVariable("cpu"); },
     [](ConditionState&) {}},
    {"SetTargetVariable to empty is a change", [](PolicyCondition& c) { c.SetTargetVariable(""); },
     [](ConditionState& s) {
       // Empty text is a value like others here, not a request to leave the field alone.
       s.targetVariable = "";
       s.isModified = true;
     }},
    {"SetTargetValue changed", [](PolicyCondition& c) { c.SetTargetValue(String("95")); },
     [](ConditionState& s) {
       s.targetValue = "95";
       s.isModified = true;
     }},
    {"SetTargetValue equal", [](PolicyCondition& c) { c.SetTargetValue(String("90")); },
     [](ConditionState&) {}},
    {"SetConditionType 2 over 1", [](PolicyCondition& c) { c.SetConditionType(2); },
     [](ConditionState& s) {
       s.conditionType = 2;
       s.isModified = true;
     }},
    {"SetConditionType 0 over 1", [](PolicyCondition& c) { c.SetConditionType(0); },
     [](ConditionState& s) {
       // Code 0 is an accepted type and must not be taken for "no type", which is 65535.
       s.conditionType = 0;
       s.isModified = true;
     }},
    {"SetConditionType equal", [](PolicyCondition& c) { c.SetConditionType(1); },
     [](ConditionState&) {}},
    {"SetConditionType 3 is refused", [](PolicyCondition& c) { c.SetConditionType(3); },
     [](ConditionState&) {}},
    {"SetConditionType 65535 is refused", [](PolicyCondition& c) { c.SetConditionType(65535); },
     [](ConditionState&) {}},
    {"SetGroupNumber changed with mark", [](PolicyCondition& c) { c.SetGroupNumber(5, true); },
     [](ConditionState& s) {
       // The group number belongs to the association, so isModified of the condition itself must
       // stay down.
       s.groupNumber = 5;
       s.relationModified = true;
     }},
    {"SetGroupNumber changed without mark stores silently",
     [](PolicyCondition& c) { c.SetGroupNumber(5, false); },
     [](ConditionState& s) { s.groupNumber = 5; }},
    {"SetGroupNumber equal with mark", [](PolicyCondition& c) { c.SetGroupNumber(2, true); },
     [](ConditionState&) {}},
    {"SetConditionNegated(Bool) changed with mark",
     [](PolicyCondition& c) { c.SetConditionNegated(cim::Bool(true), true); },
     [](ConditionState& s) {
       // The cim::Bool and plain bool overloads have the same three rows, since a change to one
       // could leave the other behind.
       s.negated = true;
       s.relationModified = true;
     }},
    {"SetConditionNegated(Bool) changed without mark",
     [](PolicyCondition& c) { c.SetConditionNegated(cim::Bool(true), false); },
     [](ConditionState& s) { s.negated = true; }},
    {"SetConditionNegated(Bool) equal with mark",
     [](PolicyCondition& c) { c.SetConditionNegated(cim::Bool(false), true); },
     [](ConditionState&) {}},
    {"SetConditionNegated(bool) changed with mark",
     [](PolicyCondition& c) { c.SetConditionNegated(true, true); },
     [](ConditionState& s) {
       s.negated = true;
       s.relationModified = true;
     }},
    {"SetConditionNegated(bool) changed without mark",
     [](PolicyCondition& c) { c.SetConditionNegated(true, false); },
     [](ConditionState& s) { s.negated = true; }},
    {"SetConditionNegated(bool) equal with mark",
     [](PolicyCondition& c) { c.SetConditionNegated(false, true); }, [](ConditionState&) {}},
    {"SetDeleted keeps the stored state", [](PolicyCondition& c) { c.SetDeleted(); },
     [](ConditionState& s) { s.isDeleted = true; }},
};

TEST(ConditionSetters, OnlyAChangedValueRaisesItsFlag) {
  for (const SetterCase& c : kSetters) {
    SCOPED_TRACE(c.what);
    PolicyCondition condition;
    loadedCondition(condition);
    // The snapshot precedes the call, and the row's edits turn it into the expected state.
    // Comparing whole states also catches a setter that touches a field or flag it should not.
    ConditionState expected = stateOf(condition);
    c.expect(expected);
    c.apply(condition);
    EXPECT_EQ(stateOf(condition), expected);
  }
}

// The equal rows of the table start from false. This one starts from true, so a setter that
// treated true as a change by itself would fail here, in either overload.
TEST(ConditionSetters, NegatedTrueSetAgainWithMarkDoesNothing) {
  PolicyCondition condition;
  loadedCondition(condition);
  condition.m_negated = true;
  const ConditionState before = stateOf(condition);
  condition.SetConditionNegated(true, true);
  condition.SetConditionNegated(cim::Bool(true), true);
  EXPECT_EQ(stateOf(condition), before);
}

TEST(ConditionSetters, DefaultConstructorMakesANewConditionWithNullPaths) {
  PolicyCondition condition;
  // Positional values in the field order of ConditionState; a field added in the middle of that
  // struct shifts the ones after it.
  const ConditionState expected{"",    "",    "",    "",   PolicyCondition::kNoConditionType,
                                0,     false, true,  true, true,
                                false, false, false, false};
  EXPECT_EQ(stateOf(condition), expected);
  // Pins the number itself, because the refused case in the table passes 65535 as a literal.
  EXPECT_EQ(PolicyCondition::kNoConditionType, 65535);
}

TEST(ConditionSetters, RefusedCodeOnANewConditionKeepsNoComparison) {
  PolicyCondition condition;
  // A refused code must leave both the value and the flag alone; otherwise a new condition would
  // hold a type outside 0 to 2.
  condition.SetConditionType(3);
  EXPECT_EQ(condition.m_conditionType, PolicyCondition::kNoConditionType);
  EXPECT_FALSE(condition.m_isModified);
  // The first accepted code differs from 65535, so even 0 is stored and raises the flag.
  condition.SetConditionType(0);
  EXPECT_EQ(condition.m_conditionType, 0);
  EXPECT_TRUE(condition.m_isModified);
}

// SetDeleted clears what is still to be created or modified; a pending
// association rewrite and the stored state are what the delete works from.
TEST(ConditionSetters, SetDeletedClearsNewAndModifiedOnly) {
  PolicyCondition fresh;
  // Raises isModified on a condition that is still new, so SetDeleted has two flags to clear. The
  // value "1" itself has to stay.
  fresh.SetTargetValue(String("1"));
  fresh.SetDeleted();
  ConditionState freshState = stateOf(fresh);
  EXPECT_FALSE(freshState.isNew);
  EXPECT_FALSE(freshState.isModified);
  EXPECT_TRUE(freshState.isDeleted);
  EXPECT_FALSE(freshState.isStored);
  EXPECT_EQ(freshState.targetValue, "1");

  PolicyCondition edited;
  loadedCondition(edited);
  // One edit of the condition and one of its association: the delete should drop the first flag
  // and keep the second.
  edited.SetTargetVariable("mem");
  edited.SetGroupNumber(9, true);
  edited.SetDeleted();
  ConditionState expected = stateOf(edited);
  expected.isModified = false;
  expected.isDeleted = true;
  EXPECT_EQ(stateOf(edited), expected);
  // Checked by name because the expected state was read from the same object after SetDeleted.
  EXPECT_TRUE(edited.m_relationModified);
  EXPECT_TRUE(edited.m_isStored);
}

// The path and value forms store the text form and then follow the rule of
// the String form: the same text is no change.
TEST(ConditionSetters, PathAndValueFormsStoreTheirTextForm) {
  cim::CIMObjectPath path("Vantrel_Disk");
  path.addKey("DeviceID", cim::CIMValue(String("sda")));
  const std::string pathText = path.toString().toStdString();
  // Stops the test here, since with an empty text the comparisons below would prove little.
  ASSERT_FALSE(pathText.empty());

  PolicyCondition condition;
  loadedCondition(condition);
  condition.SetTargetInstance(path);
  EXPECT_EQ(condition.m_targetInstance.toStdString(), pathText);
  EXPECT_TRUE(condition.m_isModified);

  // Lowered by hand so that the second call with the same path can show whether it raises the flag
  // again.
  condition.m_isModified = false;
  condition.SetTargetInstance(path);
  EXPECT_FALSE(condition.m_isModified);

  // The held value is the text "90" from loadedCondition. The number 90 becomes the same text, so
  // the comparison is by text and the type of the new value plays no part.
  condition.SetTargetValue(cim::CIMValue(cim::UInt16(90)));
  EXPECT_EQ(condition.m_targetValue.toStdString(), "90");
  EXPECT_FALSE(condition.m_isModified) << "uint16 90 has the text already held";

  // The text "true" differs from "90", so this call stores it and raises the flag lowered above.
  condition.SetTargetValue(cim::CIMValue(cim::Bool(true)));
  EXPECT_EQ(condition.m_targetValue.toStdString(), "true");
  EXPECT_TRUE(condition.m_isModified);
}

}  // namespace
