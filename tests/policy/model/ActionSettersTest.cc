// PolicyAction: the initial state and the flag rule of its setters.

#include <gtest/gtest.h>

#include "MemberState.h"

using cim::String;

namespace {

// The rows below depend on these values: "mail", 3 and true make the equal cases, other values the
// changed ones.
void loadedAction(PolicyAction& a) {
  a.m_name = "mail";
  a.m_actionOrder = 3;
  a.m_doLog = true;
  markLoaded(a);
}

struct SetterCase {
  const char* what;
  void (*apply)(PolicyAction&);
  void (*expect)(ActionState&);
};

// Each expect function edits just the fields its setter should change. Without the mark a new
// order is stored but relationModified stays down; with the mark and the same order, 3, nothing
// happens.
const SetterCase kSetters[] = {
    {"SetName changed raises no flag", [](PolicyAction& a) { a.SetName("page"); },
     [](ActionState& s) { s.name = "page"; }},
    {"SetName equal", [](PolicyAction& a) { a.SetName("mail"); }, [](ActionState&) {}},
    {"SetLog changed", [](PolicyAction& a) { a.SetLog(false); },
     [](ActionState& s) {
       s.doLog = false;
       s.isModified = true;
     }},
    {"SetLog equal", [](PolicyAction& a) { a.SetLog(true); }, [](ActionState&) {}},
    {"SetActionOrder changed with mark", [](PolicyAction& a) { a.SetActionOrder(4, true); },
     [](ActionState& s) {
       s.actionOrder = 4;
       s.relationModified = true;
     }},
    {"SetActionOrder changed without mark stores silently",
     [](PolicyAction& a) { a.SetActionOrder(4, false); },
     [](ActionState& s) { s.actionOrder = 4; }},
    {"SetActionOrder equal with mark", [](PolicyAction& a) { a.SetActionOrder(3, true); },
     [](ActionState&) {}},
    {"SetActionOrder to 65535 with mark", [](PolicyAction& a) { a.SetActionOrder(65535, true); },
     [](ActionState& s) {
       s.actionOrder = 65535;
       s.relationModified = true;
     }},
    {"SetDeleted keeps the stored state", [](PolicyAction& a) { a.SetDeleted(); },
     [](ActionState& s) { s.isDeleted = true; }},
};

TEST(ActionSetters, OnlyAChangedValueRaisesItsFlag) {
  for (const SetterCase& c : kSetters) {
    SCOPED_TRACE(c.what);
    PolicyAction action;
    loadedAction(action);
    // Taken before the setter runs, so a field the row does not mention must keep its loaded
    // value.
    ActionState expected = stateOf(action);
    c.expect(expected);
    c.apply(action);
    EXPECT_EQ(stateOf(action), expected);
  }
}

TEST(ActionSetters, DefaultConstructorMakesANewLoggingAction) {
  PolicyAction action;
  // Positional values, so they have to follow the field order of ActionState.
  const ActionState expected{"", 0, true, true, false, false, false, false};
  EXPECT_EQ(stateOf(action), expected);
  // Default-constructed paths: empty but not null.
  EXPECT_TRUE(static_cast<bool>(action.m_actionPath));
  EXPECT_TRUE(static_cast<bool>(action.m_relationPath));
}

TEST(ActionSetters, SetLogOnANewActionWithItsOwnValueStaysUnmodified) {
  PolicyAction action;
  action.SetLog(true);
  EXPECT_FALSE(action.m_isModified);
  // Order 0 is what a new action already holds, so even with the mark there is no change to flag.
  action.SetActionOrder(0, true);
  EXPECT_FALSE(action.m_relationModified);
}

TEST(ActionSetters, SetDeletedClearsNewAndModifiedOnly) {
  PolicyAction fresh;
  fresh.SetLog(false);
  fresh.SetActionOrder(7, true);
  fresh.SetDeleted();
  // SetLog(false) raised the modified flag and SetDeleted cleared it together with the new flag.
  // The order 7 and its pending association change survive, as does the changed log value.
  const ActionState expected{"", 7, false, false, false, true, true, false};
  EXPECT_EQ(stateOf(fresh), expected);
}

}  // namespace
