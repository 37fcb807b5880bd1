// The four listings: exact entry texts, key order under String::compareTo
// whatever the insertion order, members in any state, and a new vector per
// call.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <vela/policy/ConditionOperator.h>

#include "MemberState.h"

using cim::String;
using Listing = std::unique_ptr<std::vector<std::string>>;

namespace {

// Each row names the fields to put on one condition and the exact entry text expected back. The
// fields are set directly, so a row can hold an unknown type code or an embedded NUL. `what` only
// labels a failure.
struct ConditionRow {
  const char* what;
  String name, instance, variable;
  unsigned short type;
  bool negated;
  String value;
  unsigned short group;
  const char* entry;
};

// An entry is six fields joined by newlines with none at the end: name, instance, variable,
// operator, value, group. Codes 0, 1 and 2 read as <, == and >, and negation turns them into >=,
// != and <=. Any other code here leaves the operator line empty, but the line itself stays, so a
// reader can still count on six. In the NUL row the value is two adjacent literals because "\00"
// in one literal would be a single octal escape; split, the three bytes are 9, NUL, 0.
const ConditionRow kConditionRows[] = {
    {"greater than", "c1", "inst", "cpu", 2, false, "90", 1, "c1\ninst\ncpu\n>\n90\n1"},
    {"less than", "c", "i", "v", 0, false, "x", 3, "c\ni\nv\n<\nx\n3"},
    {"less than negated", "c", "i", "v", 0, true, "x", 3, "c\ni\nv\n>=\nx\n3"},
    {"equal", "c", "i", "v", 1, false, "x", 3, "c\ni\nv\n==\nx\n3"},
    {"equal negated", "c", "i", "v", 1, true, "x", 3, "c\ni\nv\n!=\nx\n3"},
    {"greater than negated", "c", "i", "v", 2, true, "x", 3, "c\ni\nv\n<=\nx\n3"},
    {"code 3 gives an empty operator line", "c", "i", "v", 3, false, "x", 3, "c\ni\nv\n\nx\n3"},
    {"code 3 negated too", "c", "i", "v", 3, true, "x", 3, "c\ni\nv\n\nx\n3"},
    {"no comparison code", "c", "i", "v", PolicyCondition::kNoConditionType, false, "x", 3,
     "c\ni\nv\n\nx\n3"},
    {"empty fields keep six lines", "c", "", "", 0, false, "", 0, "c\n\n\n<\n\n0"},
    {"empty name", "", "i", "v", 1, false, "x", 0, "\ni\nv\n==\nx\n0"},
    {"group 65535", "c", "i", "v", 1, false, "x", 65535, "c\ni\nv\n==\nx\n65535"},
    {"text stops at the first NUL byte", String("ab\0cd", 5), String("in\0st", 5), "v", 1, false,
     String("9\0"
            "0",
            3),
     2, "ab\nin\nv\n==\n9\n2"},
    {"multi-byte text passes unchanged", "temp\xc3\xa9", "disk/\xe2\x82\xac", "v", 0, false, "1", 2,
     "temp\xc3\xa9\ndisk/\xe2\x82\xac\nv\n<\n1\n2"},
};

// Each row gets its own rule, so the listing must hold exactly one entry and no key can clash with
// an earlier row.
TEST(FetchCondition, EntryTextPerField) {
  for (const ConditionRow& r : kConditionRows) {
    SCOPED_TRACE(r.what);
    PolicyRule rule("web");
    auto* condition = new PolicyCondition();
    condition->m_name = r.name;
    condition->m_targetInstance = r.instance;
    condition->m_targetVariable = r.variable;
    condition->m_conditionType = r.type;
    condition->m_negated = r.negated;
    condition->m_targetValue = r.value;
    condition->m_groupNumber = r.group;
    ASSERT_TRUE(rule.AddCondition(condition));
    // The call returns a raw pointer that the caller must delete; Listing takes it at once, so a
    // failing assertion below cannot leak it.
    Listing listed(rule.FetchCondition());
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ(listed->at(0), r.entry);
    Listing names(rule.FetchConditionName());
    ASSERT_EQ(names->size(), 1u);
    // Going through c_str() cuts the expected name at its first NUL, as the listing does: "ab\0cd"
    // is expected as "ab".
    EXPECT_EQ(names->at(0), std::string(r.name.c_str()));
  }
}

// The action counterpart of ConditionRow, with a logging switch and an order in place of the
// comparison fields.
struct ActionRow {
  const char* what;
  String name;
  bool log;
  unsigned short order;
  const char* entry;
};

// An action entry has three lines: name, DoLog or NoLog, and the order in decimal. An empty name
// still leaves its line, so the entry then starts with a newline.
const ActionRow kActionRows[] = {
    {"logging on", "mail", true, 3, "mail\nDoLog\n3"},
    {"logging off, order 0", "mail", false, 0, "mail\nNoLog\n0"},
    {"order 65535", "mail", true, 65535, "mail\nDoLog\n65535"},
    {"empty name", "", false, 1, "\nNoLog\n1"},
    {"name stops at the first NUL byte", String("ma\0il", 5), true, 2, "ma\nDoLog\n2"},
};

TEST(FetchAction, EntryTextPerField) {
  for (const ActionRow& r : kActionRows) {
    SCOPED_TRACE(r.what);
    PolicyRule rule("web");
    auto* action = new PolicyAction();
    action->m_name = r.name;
    action->m_doLog = r.log;
    action->m_actionOrder = r.order;
    // Handing over the pointer gives the action to the rule, which destroys it with its other
    // members; the test must not delete it.
    ASSERT_TRUE(rule.AddAction(action));
    Listing listed(rule.FetchAction());
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ(listed->at(0), r.entry);
    Listing names(rule.FetchActionName());
    ASSERT_EQ(names->size(), 1u);
    EXPECT_EQ(names->at(0), std::string(r.name.c_str()));
  }
}

TEST(Listings, MembersBuiltByNameListAsGiven) {
  PolicyRule rule("web");
  // The argument order differs from the entry order: after the value come type 2, then group 1,
  // then the negation. Type and group differ on purpose, since a swap would list "==" and 2
  // instead of ">" and 1.
  ASSERT_TRUE(rule.AddCondition("c1", "inst", "cpu", "90", 2, 1, cim::Bool(false)));
  ASSERT_TRUE(rule.AddAction("mail", cim::Bool(true), 3));
  Listing conditions(rule.FetchCondition());
  Listing actions(rule.FetchAction());
  EXPECT_EQ(*conditions, std::vector<std::string>{"c1\ninst\ncpu\n>\n90\n1"});
  EXPECT_EQ(*actions, std::vector<std::string>{"mail\nDoLog\n3"});
}

TEST(Listings, EmptyRuleGivesEmptyVectors) {
  PolicyRule rule("web");
  // All four listings must return a vector even when there is nothing to list, because callers
  // dereference the result without a null check.
  Listing lists[] = {Listing(rule.FetchConditionName()), Listing(rule.FetchCondition()),
                     Listing(rule.FetchActionName()), Listing(rule.FetchAction())};
  for (const Listing& l : lists) {
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(l->empty());
  }
}

// Byte order: upper case before lower case, a prefix before its extensions.
TEST(Listings, KeyOrderWhateverTheInsertionOrder) {
  // The names must start in sorted order: next_permutation returns false once it wraps round to
  // that order, so the loop then covers all 24 insertion orders. A different start would skip some
  // of them.
  std::vector<std::string> names{"B", "a", "ab", "b"};
  const std::vector<std::string> sorted = names;
  do {
    SCOPED_TRACE("inserted as " + names[0] + "," + names[1] + "," + names[2] + "," + names[3]);
    PolicyRule rule("web");
    for (const std::string& n : names) {
      // Every order needs a fresh rule, because a name already present is refused.
      ASSERT_TRUE(rule.AddCondition(String(n), "i", "v", "x", 1));
      ASSERT_TRUE(rule.AddAction(String(n), cim::Bool(true)));
    }
    Listing conditionNames(rule.FetchConditionName());
    Listing actionNames(rule.FetchActionName());
    EXPECT_EQ(*conditionNames, sorted);
    EXPECT_EQ(*actionNames, sorted);
    Listing conditions(rule.FetchCondition());
    Listing actions(rule.FetchAction());
    ASSERT_EQ(conditions->size(), sorted.size());
    ASSERT_EQ(actions->size(), sorted.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
      // The short AddCondition leaves the group at 0 and the comparison not negated, so type 1
      // lists as "==" and the last line is 0.
      EXPECT_EQ(conditions->at(i), sorted[i] + "\ni\nv\n==\nx\n0");
      EXPECT_EQ(actions->at(i), sorted[i] + "\nDoLog\n0");
    }
  } while (std::next_permutation(names.begin(), names.end()));
}

// Flags are not consulted: deleted, new and modified members are listed
// with their current values.
TEST(Listings, MembersInEveryStateAreListed) {
  PolicyRule rule("web");
  ASSERT_TRUE(rule.AddCondition("deleted", "i", "v", "1", 0));
  ASSERT_TRUE(rule.AddCondition("modified", "i", "v", "1", 0));
  ASSERT_TRUE(rule.AddAction("deleted", cim::Bool(true)));
  // The conditions are marked before the edits, so the deletion and the change are staged on
  // loaded members. The action is left unmarked and is deleted while still new.
  for (auto& e : rule.m_conditions) markLoaded(*e.second);
  ASSERT_TRUE(rule.DeleteCondition("deleted"));
  ASSERT_TRUE(rule.ModifyConditionTargetValue("modified", "2"));
  ASSERT_TRUE(rule.DeleteAction("deleted"));
  Listing conditions(rule.FetchCondition());
  Listing actions(rule.FetchAction());
  // "deleted" sorts before "modified", and the changed value 2 is listed, not the 1 it was added
  // with.
  EXPECT_EQ(*conditions,
            (std::vector<std::string>{"deleted\ni\nv\n<\n1\n0", "modified\ni\nv\n<\n2\n0"}));
  EXPECT_EQ(*actions, std::vector<std::string>{"deleted\nDoLog\n0"});
}

// The name listings give the map key; the detailed listings the member's
// own name, which differs after a rename in place.
TEST(Listings, NameListingUsesTheKeyDetailUsesTheMemberName) {
  PolicyRule rule("web");
  ASSERT_TRUE(rule.AddCondition("old", "i", "v", "1", 2));
  ASSERT_TRUE(rule.AddAction("old", cim::Bool(false)));
  // Renaming the member changes its own name but does not move its map entry, so it is still found
  // under "old".
  rule.m_conditions.at("old")->SetName("new");
  rule.m_actions.at("old")->SetName("new");
  Listing conditionNames(rule.FetchConditionName());
  Listing conditions(rule.FetchCondition());
  Listing actionNames(rule.FetchActionName());
  Listing actions(rule.FetchAction());
  EXPECT_EQ(*conditionNames, std::vector<std::string>{"old"});
  EXPECT_EQ(*conditions, std::vector<std::string>{"new\ni\nv\n>\n1\n0"});
  EXPECT_EQ(*actionNames, std::vector<std::string>{"old"});
  EXPECT_EQ(*actions, std::vector<std::string>{"new\nNoLog\n0"});
}

TEST(Listings, EachCallReturnsANewVector) {
  PolicyRule rule("web");
  ASSERT_TRUE(rule.AddAction("mail", cim::Bool(true)));
  Listing first(rule.FetchAction());
  Listing second(rule.FetchAction());
  EXPECT_NE(first.get(), second.get());
  // Emptying the first vector would empty the second too if both calls handed out shared storage.
  first->clear();
  EXPECT_EQ(*second, std::vector<std::string>{"mail\nDoLog\n0"});
  Listing third(rule.FetchAction());
  EXPECT_EQ(*third, *second) << "the caller's changes do not reach the rule";
}

}  // namespace

// The one operator table, both ways: every code and negation has its text,
// and that text reads back as the same comparison; other codes have none.
TEST(ConditionOperatorTest, EveryComparisonReadsBackFromItsText) {
  // Code 3 is the first one past the three comparisons and must give an empty text for both
  // negations; it is not read back.
  for (unsigned short type = 0; type <= 3; ++type) {
    for (bool negated : {false, true}) {
      const std::string text = conditionOperatorText(type, negated);
      if (type == 3) {
        EXPECT_EQ(text, "");
        continue;
      }
      // Both outputs start with values that cannot be right, 99 and the opposite negation, so the
      // checks pass only if the parser writes both.
      unsigned short readType = 99;
      bool readNegated = !negated;
      ASSERT_TRUE(parseConditionOperator(text, readType, readNegated)) << text;
      EXPECT_EQ(readType, type) << text;
      EXPECT_EQ(readNegated, negated) << text;
    }
  }
  // These values must survive every refused text below: a failed parse leaves its outputs
  // untouched.
  unsigned short type = 7;
  bool negated = true;
  // The match is exact: a reversed "=<", a leading blank and a word form are all refused, as is
  // the empty text that code 3 produces.
  for (const char* bad : {"", "=", "=<", "<>", " <", "LT"}) {
    EXPECT_FALSE(parseConditionOperator(bad, type, negated)) << bad;
  }
  EXPECT_EQ(type, 7);
  EXPECT_TRUE(negated);
  // Reading back proves only that the two directions agree; if ">=" and "<=" were swapped in the
  // shared table the loop would still pass. These two lines pin the actual texts.
  EXPECT_EQ(std::string(conditionOperatorText(0, true)), ">=");
  EXPECT_EQ(std::string(conditionOperatorText(2, true)), "<=");
}
