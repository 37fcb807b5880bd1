// Editing a rule's conditions and actions end to end: each edit is made by
// one policyctl run and must be what a later run finds.

#include <gtest/gtest.h>

#include <vela/cim/CIMClient.h>
#include <vela/policy/PolicyRule.h>

#include "PolicyctlFixture.h"

namespace policyctl_test {
namespace {

// What createWebRule stores.
const std::string kCpu = conditionJson("cpu", "web01", "CpuLoad", ">", "90", 1);
// Together with kCpu this is the state every edit starts from. Both strings must stay above
// kEdits, since namespace-scope objects of one source file are initialised in the order of their
// definitions and kEdits copies their text.
const std::string kAlert = actionJson("alert", true, 1);

// One edit of a freshly made rule. The two lists hold every member expected afterwards, not just
// the changed one, so a case also fails when its edit disturbs a neighbour.
struct EditCase {
  const char* what;
  std::vector<std::string> args;
  // Standard output without its line end, which the test adds.
  const char* said;
  // The text between the brackets of the JSON array, members joined by commas in the order show
  // prints them; empty when no member is left.
  std::string conditions;
  std::string actions;
};

// Each case starts from kCpu and kAlert alone, so the cases don't depend on their order. The
// expected lists follow name order by byte value: "mem" and "temp" come after "cpu", while "CPU"
// comes before it because 'C' (0x43) is less than 'c' (0x63). An option that a modify case leaves
// out must keep its stored value, so changing the value to 95 still expects ">" and group 1.
const std::vector<EditCase> kEdits = {
    {"add a negated condition",
     {"add-condition", "webload", "mem", "--instance", "web01", "--variable", "FreeMB", "--op",
      "<=", "--value", "512", "--group", "2"},
     "Added condition \"mem\" to rule \"webload\".",
     kCpu + "," + conditionJson("mem", "web01", "FreeMB", "<=", "512", 2),
     kAlert},
    {"add a condition without a group: group 0, value starting with a dash",
     {"add-condition", "webload", "temp", "--instance", "web01", "--variable", "Celsius", "--op",
      "<", "--value", "-5"},
     "Added condition \"temp\" to rule \"webload\".",
     kCpu + "," + conditionJson("temp", "web01", "Celsius", "<", "-5", 0),
     kAlert},
    {"an upper-case name sorts before lower case",
     {"add-condition", "webload", "CPU", "--instance", "web02", "--variable", "CpuLoad", "--op",
      "==", "--value", "1"},
     "Added condition \"CPU\" to rule \"webload\".",
     conditionJson("CPU", "web02", "CpuLoad", "==", "1", 0) + "," + kCpu,
     kAlert},
    {"modify the value only",
     {"modify-condition", "webload", "cpu", "--value", "95"},
     "Modified condition \"cpu\" of rule \"webload\".",
     conditionJson("cpu", "web01", "CpuLoad", ">", "95", 1),
     kAlert},
    {"modify the operator to a negated one",
     {"modify-condition", "webload", "cpu", "--op", "!="},
     "Modified condition \"cpu\" of rule \"webload\".",
     conditionJson("cpu", "web01", "CpuLoad", "!=", "90", 1),
     kAlert},
    {"modify the group only",
     {"modify-condition", "webload", "cpu", "--group", "7"},
     "Modified condition \"cpu\" of rule \"webload\".",
     conditionJson("cpu", "web01", "CpuLoad", ">", "90", 7),
     kAlert},
    {"modify instance and variable",
     {"modify-condition", "webload", "cpu", "--instance", "web02", "--variable", "MemLoad"},
     "Modified condition \"cpu\" of rule \"webload\".",
     conditionJson("cpu", "web02", "MemLoad", ">", "90", 1),
     kAlert},
    {"modify every field",
     {"modify-condition", "webload", "cpu", "--instance", "db1", "--variable", "Locks", "--op",
      "<=", "--value", "3", "--group", "65535"},
     "Modified condition \"cpu\" of rule \"webload\".",
     conditionJson("cpu", "db1", "Locks", "<=", "3", 65535),
     kAlert},
    {"delete the condition",
     {"delete-condition", "webload", "cpu"},
     "Deleted condition \"cpu\" from rule \"webload\".",
     "",
     kAlert},
    {"add an action without logging, with an order",
     {"add-action", "webload", "page", "--no-log", "--order", "2"},
     "Added action \"page\" to rule \"webload\".",
     kCpu,
     kAlert + "," + actionJson("page", false, 2)},
    {"add an action with the defaults: logged, order 0",
     {"add-action", "webload", "mail"},
     "Added action \"mail\" to rule \"webload\".",
     kCpu,
     kAlert + "," + actionJson("mail", true, 0)},
    {"modify the logging only",
     {"modify-action", "webload", "alert", "--no-log"},
     "Modified action \"alert\" of rule \"webload\".",
     kCpu,
     actionJson("alert", false, 1)},
    {"modify the order only",
     {"modify-action", "webload", "alert", "--order", "9"},
     "Modified action \"alert\" of rule \"webload\".",
     kCpu,
     actionJson("alert", true, 9)},
    {"modify logging and order",
     {"modify-action", "webload", "alert", "--no-log", "--order", "65535"},
     "Modified action \"alert\" of rule \"webload\".",
     kCpu,
     actionJson("alert", false, 65535)},
    {"delete the action",
     {"delete-action", "webload", "alert"},
     "Deleted action \"alert\" from rule \"webload\".",
     kCpu,
     ""},
};

// One repository serves all cases, so each pass has to remove and rebuild webload before its edit.
TEST_P(RepositoryTest, EachMemberEditIsStored) {
  for (const EditCase& c : kEdits) {
    SCOPED_TRACE(c.what);
    // Goes through run and not ok, because ok demands status 0 and an empty standard error, which
    // a delete without a rule to delete is not expected to give.
    run({"delete", "webload"});  // the previous case's rule; none the first time
    createWebRule();
    EXPECT_EQ(ok(c.args), std::string(c.said) + "\n");
    // The comparison covers the whole output, so an edit that changes the rule's own fields fails
    // too.
    EXPECT_EQ(ok({"show", "webload", "--output", "json"}), webRuleJson(c.conditions, c.actions));
  }
}

TEST_P(RepositoryTest, EditInJsonPrintsTheRuleAsStored) {
  createWebRule();
  // The output option stands before the command here and after it in the show call below; both
  // places have to work.
  const std::string printed =
      ok({"--output", "json", "modify-condition", "webload", "cpu", "--op", "<", "--value", "3"});
  // Only the operator and the value were given, so instance, variable and group 1 must come from
  // the stored condition.
  EXPECT_EQ(printed, webRuleJson(conditionJson("cpu", "web01", "CpuLoad", "<", "3", 1), kAlert));
  EXPECT_EQ(ok({"show", "webload", "--output", "json"}), printed);
}

// Adds one condition per operator, then turns each into its complement with a modify. Both
// expected lists are built in the loop that adds, so they name the same conditions in the same
// order.
TEST_P(RepositoryTest, EveryOperatorIsStoredAndCanBeNegatedLater) {
  struct Op {
    const char* written;
    const char* complement;
  };
  // For two numbers exactly one operator of a pair holds. The last three rows are the first three
  // turned round, so every operator is both added and set by a modify.
  const Op kOps[] = {{"<", ">="}, {"==", "!="}, {">", "<="},
                     {">=", "<"}, {"!=", "=="}, {"<=", ">"}};
  // With --real-name the rule is called "ops" as given; in createWebRule, which leaves the option
  // out, "web" and "load" become "webload".
  ok({"create", "t", "ops", "--real-name"});
  std::string added, negated;
  int i = 0;
  for (const Op& op : kOps) {
    // The names run from c0 to c5, so name order equals table order. An eleventh entry, c10, would
    // sort between c1 and c2 and no longer match the expected lists.
    const std::string name = "c" + std::to_string(i++);
    ok({"add-condition", "ops", name, "--instance", "i", "--variable", "v", "--op", op.written,
        "--value", "1"});
    added += (added.empty() ? "" : ",") + conditionJson(name, "i", "v", op.written, "1", 0);
    negated += (negated.empty() ? "" : ",") + conditionJson(name, "i", "v", op.complement, "1", 0);
  }
  // What a rule created without further options shows: an empty description and zeros. The text
  // stops inside the conditions array, which each comparison closes after its own list.
  const std::string header =
      "{\"name\":\"ops\",\"group\":\"t\",\"description\":\"\",\"enabled\":0,"
      "\"conditionListType\":0,\"sequencedActions\":0,\"executionStrategy\":0,"
      "\"decisionStrategy\":0,\"conditions\":[";
  EXPECT_EQ(ok({"show", "ops", "--output", "json"}), header + added + "],\"actions\":[]}\n");
  // Starts again at c0, so that each complement meets the condition that its operator was added
  // to.
  i = 0;
  for (const Op& op : kOps) {
    ok({"modify-condition", "ops", "c" + std::to_string(i++), "--op", op.complement});
  }
  EXPECT_EQ(ok({"show", "ops", "--output", "json"}), header + negated + "],\"actions\":[]}\n");
}

TEST_P(RepositoryTest, ADeletedMemberNameCanBeAddedAgainByTheNextCommand) {
  createWebRule();
  ok({"delete-condition", "webload", "cpu"});
  // Differs from the deleted condition in instance, operator, value and group (web09 < 5 in group
  // 0 against web01 > 90 in group 1), so old data coming back would show.
  ok({"add-condition", "webload", "cpu", "--instance", "web09", "--variable", "CpuLoad", "--op",
      "<", "--value", "5"});
  ok({"delete-action", "webload", "alert"});
  ok({"add-action", "webload", "alert", "--no-log"});
  EXPECT_EQ(ok({"show", "webload", "--output", "json"}),
            webRuleJson(conditionJson("cpu", "web09", "CpuLoad", "<", "5", 0),
                        actionJson("alert", false, 0)));
  // The JSON need not reveal an instance that a delete left behind, but the counts do: a leftover
  // condition or association would make its entry 2.
  const std::map<std::string, std::size_t> expected = {{"Rule", 1},        {"Condition", 1},
                                                       {"Action", 1},      {"ConditionAssoc", 1},
                                                       {"ActionAssoc", 1}, {"System", 1}};
  EXPECT_EQ(storedCounts(), expected);
}

TEST_P(RepositoryTest, LineEndsInMemberFieldsStayInTheirOwnField) {
  createWebRule();
  ok({"add-condition", "webload", "two", "--instance", "web\n01", "--variable", "Cpu\r\nLoad",
      "--op", "<", "--value", "90\nX", "--group", "3"});
  // A name with a line end, as another program may have stored it.
  {
    // The block ends the client's life before the next policyctl run opens the same repository.
    cim::CIMClient client(repositoryUrl().c_str(), "root/cimv2");
    PolicyRule rule("lines");
    rule.SetName("", false);
    rule.AddAction("line1\nline2", cim::Bool(true), 4);
    ASSERT_TRUE(rule.CommitRuleObject(&client));
  }
  // conditionJson doesn't escape its arguments, so this member is spelled out with each line end
  // as a backslash and a letter.
  EXPECT_EQ(ok({"show", "webload", "--output", "json"}),
            webRuleJson(kCpu + ",{\"name\":\"two\",\"instance\":\"web\\n01\",\"variable\":"
                               "\"Cpu\\r\\nLoad\",\"operator\":\"<\",\"value\":\"90\\nX\","
                               "\"group\":3}",
                        kAlert));
  const std::string table = ok({"show", "webload"});
  // In the table each line-end character becomes one blank, so the "\r\n" in the variable leaves
  // two. The line ends around the searched text prove that the member takes up a single row.
  EXPECT_NE(table.find("\ntwo   web 01    Cpu  Load  <   90 X   3\n"), std::string::npos) << table;
  EXPECT_EQ(ok({"show", "lines", "--output", "json"}),
            "{\"name\":\"lines\",\"group\":\"lines\",\"description\":\"\",\"enabled\":0,"
            "\"conditionListType\":0,\"sequencedActions\":0,\"executionStrategy\":0,"
            "\"decisionStrategy\":0,\"conditions\":[],\"actions\":[" +
                actionJson("line1\\nline2", true, 4) + "]}\n");
  EXPECT_NE(ok({"show", "lines"}).find("\nline1 line2  log  4\n"), std::string::npos);
}

}  // namespace
}  // namespace policyctl_test
