// The rule commands end to end: create, rules, show, set, rename, delete,
// in tables and in JSON, on the default repository file and on --url sqlite:.

#include <gtest/gtest.h>

#include "PolicyctlFixture.h"

namespace policyctl_test {
namespace {

// What "show" prints for the rule of createWebRule. Values begin two spaces after the longest
// label, "Condition list type" with 19 characters, so "Rule" is followed by 17 spaces.
const char kWebRuleTable[] =
    "Rule                 webload\n"
    "Group                web\n"
    "Description          Web server under load\n"
    "Enabled              1\n"
    "Condition list type  1\n"
    "Sequenced actions    0\n"
    "Execution strategy   0\n"
    "Decision strategy    0\n"
    "\n"
    "Conditions:\n"
    "NAME  INSTANCE  VARIABLE  OP  VALUE  GROUP\n"
    "cpu   web01     CpuLoad   >   90     1\n"
    "\n"
    "Actions:\n"
    "NAME   LOG  ORDER\n"
    "alert  log  1\n";

// The tail of the JSON form of that rule, with the closing brace and line end, so it has to come
// last in an expected string. The rule's name does not occur in it, which lets it serve after a
// rename as well.
const char kWebMembersJson[] =
    "\"conditions\":[{\"name\":\"cpu\",\"instance\":\"web01\",\"variable\":\"CpuLoad\","
    "\"operator\":\">\",\"value\":\"90\",\"group\":1}],"
    "\"actions\":[{\"name\":\"alert\",\"log\":true,\"order\":1}]}\n";

// Takes just the name as a parameter because a rename must leave the group, settings and members
// as they were; the same text is expected for "webload" and "webpeak".
std::string webRuleJson(const std::string& name) {
  return "{\"name\":\"" + name +
         "\",\"group\":\"web\",\"description\":\"Web server under load\",\"enabled\":1,"
         "\"conditionListType\":1,\"sequencedActions\":0,\"executionStrategy\":0,"
         "\"decisionStrategy\":0," +
         kWebMembersJson;
}

// The steps build on one another: the condition, the action and the update need the rule made by
// the first command. That rule is addressed as "webload", its group and name joined.
TEST_P(RepositoryTest, EditCommandsSayWhatTheyDid) {
  EXPECT_EQ(ok({"create", "web", "load", "--description", "Web server under load"}),
            "Created rule \"webload\" in group \"web\".\n");
  EXPECT_EQ(ok({"add-condition", "webload", "cpu", "--instance", "web01", "--variable", "CpuLoad",
                "--op", ">", "--value", "90"}),
            "Added condition \"cpu\" to rule \"webload\".\n");
  EXPECT_EQ(ok({"add-action", "webload", "alert"}),
            "Added action \"alert\" to rule \"webload\".\n");
  EXPECT_EQ(ok({"set", "webload", "--enabled", "1"}), "Updated rule \"webload\".\n");
}

TEST_P(RepositoryTest, ShowPrintsSettingsThenMemberTables) {
  createWebRule();
  EXPECT_EQ(ok({"show", "webload"}), kWebRuleTable);
}

// Both positions of --output must give the same bytes, so the option is not tied to the place
// before or after the command word.
TEST_P(RepositoryTest, ShowPrintsJsonWithTheOptionBeforeOrAfterTheCommand) {
  createWebRule();
  EXPECT_EQ(ok({"show", "webload", "--output", "json"}), webRuleJson("webload"));
  EXPECT_EQ(ok({"--output", "json", "show", "webload"}), webRuleJson("webload"));
}

// An empty description leaves the bare label with no padding after it, and an empty member list
// collapses to one "none" line instead of a table heading without rows.
TEST_P(RepositoryTest, RuleWithoutMembersSaysNone) {
  ok({"create", "db", "idle"});
  EXPECT_EQ(ok({"show", "dbidle"}),
            "Rule                 dbidle\n"
            "Group                db\n"
            "Description\n"
            "Enabled              0\n"
            "Condition list type  0\n"
            "Sequenced actions    0\n"
            "Execution strategy   0\n"
            "Decision strategy    0\n"
            "\n"
            "Conditions: none\n"
            "\n"
            "Actions: none\n");
}

// The empty list is a sentence in the table form, but in JSON it stays an object with an empty
// array, so a script can read it like a filled one.
TEST_P(RepositoryTest, EmptyRepositoryListsNoRules) {
  EXPECT_EQ(ok({"rules"}), "No rules in namespace root/cimv2.\n");
  EXPECT_EQ(ok({"rules", "--output", "json"}), "{\"namespace\":\"root/cimv2\",\"rules\":[]}\n");
}

// Zeta is created last and listed first because its capital Z (0x5A) sorts before b (0x62) and w
// (0x77); neither creation order nor a case-blind sort would give this result. It has no group
// prefix because of --real-name.
TEST_P(RepositoryTest, RulesListsEveryRuleInByteOrderOfNames) {
  createWebRule();
  ok({"create", "backup", "nightly", "--enabled", "2"});
  ok({"add-condition", "backupnightly", "window", "--instance", "b1", "--variable", "Hour", "--op",
      "==", "--value", "2"});
  ok({"add-condition", "backupnightly", "disk", "--instance", "b1", "--variable", "Free", "--op",
      ">", "--value", "10"});
  ok({"create", "x", "Zeta", "--real-name"});
  EXPECT_EQ(ok({"rules"}),
            "NAME           GROUP   ENABLED  CONDITIONS  ACTIONS\n"
            "Zeta           x       0        0           0\n"
            "backupnightly  backup  2        2           0\n"
            "webload        web     1        1           1\n");
  EXPECT_EQ(ok({"rules", "--output", "json"}),
            "{\"namespace\":\"root/cimv2\",\"rules\":["
            "{\"name\":\"Zeta\",\"group\":\"x\",\"enabled\":0,\"conditionCount\":0,"
            "\"actionCount\":0},"
            "{\"name\":\"backupnightly\",\"group\":\"backup\",\"enabled\":2,"
            "\"conditionCount\":2,\"actionCount\":0},"
            "{\"name\":\"webload\",\"group\":\"web\",\"enabled\":1,\"conditionCount\":1,"
            "\"actionCount\":1}]}\n");
}

// The name made of "café" and "süß" has 10 bytes but 7 characters. The NAME column is therefore 7
// wide plus two spaces; padding by bytes would push the columns out of line by three.
TEST_P(RepositoryTest, NamesOutsideAsciiKeepTheirBytesAndTheColumnsAligned) {
  ok({"create", "caf\xc3\xa9", "s\xc3\xbc\xc3\x9f"});
  ok({"create", "db", "idle"});
  EXPECT_EQ(ok({"rules"}),
            "NAME     GROUP  ENABLED  CONDITIONS  ACTIONS\n"
            "caf\xc3\xa9s\xc3\xbc\xc3\x9f  caf\xc3\xa9   0        0           0\n"
            "dbidle   db     0        0           0\n");
  EXPECT_EQ(ok({"show", "caf\xc3\xa9s\xc3\xbc\xc3\x9f", "--output", "json"}),
            "{\"name\":\"caf\xc3\xa9s\xc3\xbc\xc3\x9f\",\"group\":\"caf\xc3\xa9\","
            "\"description\":\"\",\"enabled\":0,\"conditionListType\":0,\"sequencedActions\":0,"
            "\"executionStrategy\":0,\"decisionStrategy\":0,\"conditions\":[],\"actions\":[]}\n");
}

// A wide (CJK) character takes two columns on a terminal, and the columns
// count it so.
TEST_P(RepositoryTest, WideCharactersTakeTwoColumns) {
  ok({"create", "\xe7\xbd\x91", "\xe7\xab\x99", "--real-name"});  // group 网, name 站
  ok({"create", "db", "idle"});
  // "dbidle" sets the first column to 6 plus two spaces. The one-character name fills 2 of those 8
  // columns and so gets six spaces, where counting characters would give it seven.
  EXPECT_EQ(ok({"rules"}),
            "NAME    GROUP  ENABLED  CONDITIONS  ACTIONS\n"
            "dbidle  db     0        0           0\n"
            "\xe7\xab\x99      \xe7\xbd\x91     0        0           0\n");
}

// The create command itself answers in JSON, which is compared first; the later "show" reads the
// rule back in a new process, so the values must have been stored and not merely echoed.
TEST_P(RepositoryTest, CreateStoresEverySettingInItsOwnProperty) {
  // Distinct values, so a setting written to the wrong property shows.
  EXPECT_EQ(
      ok({"--output", "json", "create", "web", "Peak", "--real-name", "--description",
          "Tab\there \"quoted\"", "--enabled", "1", "--condition-list-type", "2",
          "--sequenced-actions", "3", "--execution-strategy", "4", "--decision-strategy", "65535"}),
      "{\"name\":\"Peak\",\"group\":\"web\",\"description\":\"Tab\\there \\\"quoted\\\"\","
      "\"enabled\":1,\"conditionListType\":2,\"sequencedActions\":3,"
      "\"executionStrategy\":4,\"decisionStrategy\":65535,\"conditions\":[],"
      "\"actions\":[]}\n");
  // The tab that JSON writes as \t becomes a single space in the table, where a raw tab would
  // upset the layout. The quotes need no escape here.
  EXPECT_EQ(ok({"show", "Peak"}),
            "Rule                 Peak\n"
            "Group                web\n"
            "Description          Tab here \"quoted\"\n"
            "Enabled              1\n"
            "Condition list type  2\n"
            "Sequenced actions    3\n"
            "Execution strategy   4\n"
            "Decision strategy    65535\n"
            "\n"
            "Conditions: none\n"
            "\n"
            "Actions: none\n");
}

// Numbers are decimal: a leading zero is a zero, never the mark of octal.
TEST_P(RepositoryTest, NumbersAreReadInDecimalWhateverTheirLeadingZeros) {
  // One rule serves all cases, with every case overwriting the number that the one before it
  // stored.
  createWebRule();
  struct Case {
    const char* given;
    const char* stored;
  };
  // Read as octal, "010" would be 8 and "0008" would be invalid. "065535" has six digits but is
  // still 65535, so a limit must apply to the value and not to the length of the text.
  const Case kCases[] = {
      {"010", "10"}, {"0008", "8"}, {"0", "0"}, {"000", "0"}, {"065535", "65535"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.given);
    const std::string shown = ok({"--output", "json", "set", "webload", "--enabled", c.given});
    // The comma belongs to the pattern: without it a search for 1 would also match 10. The two
    // searches below use the closing brace in the same way, as "group" and "order" end their
    // objects.
    EXPECT_NE(shown.find(std::string("\"enabled\":") + c.stored + ","), std::string::npos) << shown;
    const std::string group =
        ok({"--output", "json", "modify-condition", "webload", "cpu", "--group", c.given});
    EXPECT_NE(group.find(std::string("\"group\":") + c.stored + "}"), std::string::npos) << group;
    const std::string order =
        ok({"--output", "json", "modify-action", "webload", "alert", "--order", c.given});
    EXPECT_NE(order.find(std::string("\"order\":") + c.stored + "}"), std::string::npos) << order;
  }
}

// The second edit checks two things at once: the 5 and 4 stored by the first must survive, and an
// empty description counts as a value given, so it clears the text instead of leaving it alone.
TEST_P(RepositoryTest, SetChangesOnlyTheSettingsGiven) {
  createWebRule();
  ok({"set", "webload", "--execution-strategy", "4", "--sequenced-actions", "5"});
  EXPECT_EQ(ok({"show", "webload", "--output", "json"}),
            std::string("{\"name\":\"webload\",\"group\":\"web\",\"description\":\"Web server "
                        "under load\",\"enabled\":1,\"conditionListType\":1,"
                        "\"sequencedActions\":5,\"executionStrategy\":4,"
                        "\"decisionStrategy\":0,") +
                kWebMembersJson);
  ok({"set", "webload", "--description", "", "--enabled", "0"});
  EXPECT_EQ(ok({"show", "webload", "--output", "json"}),
            std::string("{\"name\":\"webload\",\"group\":\"web\",\"description\":\"\","
                        "\"enabled\":0,\"conditionListType\":1,\"sequencedActions\":5,"
                        "\"executionStrategy\":4,\"decisionStrategy\":0,") +
                kWebMembersJson);
}

// Rules hold conditions and actions through association objects, so a rename has to carry those
// along too. The old name must give status 3, and a count of one for every class rules out copies
// that no command would list.
TEST_P(RepositoryTest, RenameMovesTheMembersAndLeavesNothingBehind) {
  createWebRule();
  EXPECT_EQ(ok({"rename", "webload", "webpeak"}), "Renamed rule \"webload\" to \"webpeak\".\n");
  EXPECT_EQ(ok({"show", "webpeak", "--output", "json"}), webRuleJson("webpeak"));
  EXPECT_EQ(run({"show", "webload"}).status, 3);
  const std::map<std::string, std::size_t> expected = {{"Rule", 1},        {"Condition", 1},
                                                       {"Action", 1},      {"ConditionAssoc", 1},
                                                       {"ActionAssoc", 1}, {"System", 1}};
  EXPECT_EQ(storedCounts(), expected);
}

// Uses the renamed rule for one change and one deletion, which both have to find their member
// through the new name. The result shows the value 99 and an empty action list with the settings
// untouched.
TEST_P(RepositoryTest, RenamedRuleCanBeEditedUnderItsNewName) {
  createWebRule();
  ok({"rename", "webload", "webpeak"});
  ok({"modify-condition", "webpeak", "cpu", "--value", "99"});
  ok({"delete-action", "webpeak", "alert"});
  EXPECT_EQ(ok({"show", "webpeak", "--output", "json"}),
            "{\"name\":\"webpeak\",\"group\":\"web\",\"description\":\"Web server under load\","
            "\"enabled\":1,\"conditionListType\":1,\"sequencedActions\":0,"
            "\"executionStrategy\":0,\"decisionStrategy\":0,"
            "\"conditions\":[{\"name\":\"cpu\",\"instance\":\"web01\",\"variable\":\"CpuLoad\","
            "\"operator\":\">\",\"value\":\"99\",\"group\":1}],\"actions\":[]}\n");
}

// A second rule stays as a witness, so a deletion that took too much would show as well as one
// that took too little.
TEST_P(RepositoryTest, DeleteRemovesTheRuleAndEverythingItOwns) {
  createWebRule();
  ok({"create", "db", "idle"});
  EXPECT_EQ(ok({"delete", "webload"}), "Deleted rule \"webload\".\n");
  EXPECT_EQ(ok({"rules"}),
            "NAME    GROUP  ENABLED  CONDITIONS  ACTIONS\n"
            "dbidle  db     0        0           0\n");
  // The comparison covers the keys as well, so storedCounts has to report a class with no objects
  // as 0 and not leave it out. The rule left is dbidle, and the computer system is not owned by
  // any rule.
  const std::map<std::string, std::size_t> expected = {{"Rule", 1},        {"Condition", 0},
                                                       {"Action", 0},      {"ConditionAssoc", 0},
                                                       {"ActionAssoc", 0}, {"System", 1}};
  EXPECT_EQ(storedCounts(), expected);
  // Deleting the last rule brings the listing back to its empty form.
  EXPECT_EQ(ok({"delete", "dbidle", "--output", "json"}), "{\"deleted\":\"dbidle\"}\n");
  EXPECT_EQ(ok({"rules"}), "No rules in namespace root/cimv2.\n");
}

// Runs every RepositoryTest body above twice, once on the default file and once on a sqlite: URL.
// GoogleTest makes the text from describe part of the test name, so it must be unique and consist
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(BothRepositories, RepositoryTest,
                         ::testing::Values(Repository::kDefaultFile, Repository::kSqliteUrl),
                         [](const auto& info) { return describe(info.param); });

}  // namespace
}  // namespace policyctl_test
