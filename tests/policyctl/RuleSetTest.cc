// Rule sets as files on the embedded store: export, diff, apply, and the
// refusal of bad files.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <vela/cim/CIMClient.h>
#include <vela/policy/PolicyRule.h>

#include "RuleSetFixture.h"

namespace policyctl_test {
namespace {

using Json = nlohmann::ordered_json;

// Apply reads the very bytes that export must print, so this holds the reader and the writer of
// the format to each other. Bytes are compared, not parsed JSON, so field order, spacing and the
// final line end count too.
TEST_F(RuleSetTest, CanonicalFileAppliedToAnEmptyStoreExportsTheSameBytes) {
  useFreshStore("canonical.db");
  applyCanonical();
  EXPECT_EQ(ok({"export"}), kCanonicalRuleSet);
  // The second export goes through -o, so that the file is held to the same bytes as standard
  // output.
  const std::string written = scratch.path() + "/exported.json";
  ok({"export", "-o", written});
  EXPECT_EQ(readFile(written), kCanonicalRuleSet);
  // Names select rules but do not order them: webpeak is asked for before dbload, yet the expected
  // text keeps the document's order. Index 1 is webload, the rule that was not asked for.
  EXPECT_EQ(ok({"export", "webpeak", "dbload"}),
            editedRuleSet([](Json& d) { d["rules"].erase(1); }));
}

// Bytes that only the embedded store keeps (XML carries no U+0001 and no
// invalid UTF-8), stored by another program (the editing commands refuse
// them), survive export and apply.
TEST_F(RuleSetTest, ExportApplyExportKeepsEveryByte) {
  useFreshStore("source.db");
  ok({"rules"});  // makes the store ready
  {
    // The block ends the client's life before policyctl opens the same store in the runs below.
    cim::CIMClient client(repositoryUrl().c_str(), "root/cimv2");
    PolicyRule rule("odd");
    rule.SetName("one", false);
    // A hex escape in C++ takes in every hex digit that follows it, so the space after \x01 and
    // the one after \xfe are needed: without the first, the "ba" of "bad" would join the escape.
    rule.SetComments("ctl\x01 bad\xff\xfe utf8 \xc3\xa9 \"q\" \\ \n");
    rule.SetEnabled(7);
    rule.AddCondition("c\xff", "i\tj", "\xe2\x82\xac", "\r\n", 1, 0, cim::Bool(true));
    rule.AddAction("a\x7f", cim::Bool(false), 65535);
    // An ASSERT, since without the committed rule every check below would fail for a reason that
    // has nothing to do with export.
    ASSERT_TRUE(rule.CommitRuleObject(&client));
  }
  const std::string exported = ok({"export"});
  // Text that is not valid UTF-8 cannot be a JSON string, so export writes an object with the
  // single member "base64" in its place.
  EXPECT_NE(exported.find("\"base64\": \"Y3RsASBiYWT//iB1dGY4IMOpICJxIiBcIAo=\""),
            std::string::npos)
      << exported;
  // One raw 0xFF anywhere would make the whole export invalid UTF-8, and the parser on the next
  // line rejects such input with an exception.
  EXPECT_EQ(exported.find('\xff'), std::string::npos);
  EXPECT_NO_THROW(Json::parse(exported));

  // What diff and a dry run print of such bytes is valid JSON too.
  const std::string changed = file("changed.json", std::string(R"({"formatVersion": 1, "rules": [
      {"name": "oddone", "group": "odd", "description": {"base64": "/w=="}}]})"));
  // The status of diff is part of its result: 0 for no difference, 1 for a difference, 2 for a
  // file it refuses. So 1 is the success expected here.
  const RunResult diff = run({"diff", changed, "--output", "json"});
  EXPECT_EQ(diff.status, 1) << diff.err;
  // The description comes first in the field list because the rule is matched with the stored one
  // and its group is the same. For a rule taken as new, the group would come first, as in the
  // added rows of kDiffCases.
  EXPECT_EQ(Json::parse(diff.out)["rules"][0]["fields"][0]["new"], Json({{"base64", "/w=="}}));
  const Json dry = Json::parse(ok({"apply", changed, "--dry-run", "--output", "json"}));
  // Diff names the field as the file does, "description", while the dry run names the property
  // that would be written, "Description". Both must wrap the bytes in the same base64 object.
  EXPECT_EQ(dry["writes"][0]["properties"]["Description"], Json({{"base64", "/w=="}}));

  // The export goes into a second, empty store, so the last comparison covers the whole way round:
  // store to file, file to store, and store to file again. The dry run above must have written
  // nothing, but that is not what is tested here.
  useFreshStore("target.db");
  ok({"apply", file("odd.json", exported)});
  EXPECT_EQ(ok({"export"}), exported);
}

// One row of the table below. `shown` is the full text expected from both diff and apply, and
// `status` is that of the first diff only: apply must succeed in every row, and the diff after it
// must return 0.
struct DiffCase {
  const char* what;
  DocumentEdit edit;
  bool prune;
  const char* shown;
  int status;
};

// Each edit starts from a new copy of the canonical document, in which index 0 is dbload, 1 is
// webload and 2 is webpeak. Reordering the canonical rules, or their conditions and actions, would
// make these edits hit other entries than the expected texts name.
const DiffCase kDiffCases[] = {
    {"the same rules", [](Json&) {}, false, "No changes.\n", 0},
    {"a rule's description", [](Json& d) { d["rules"][0]["description"] = "Database peak"; }, false,
     "~ rule \"dbload\"\n"
     "    description: \"Database load\" -> \"Database peak\"\n",
     1},
    {"two settings",
     [](Json& d) {
       // Two settings of one rule come under a single "~ rule" heading, one line each, with the
       // old value first.
       d["rules"][0]["enabled"] = 0;
       d["rules"][0]["decisionStrategy"] = 9;
     },
     false,
     "~ rule \"dbload\"\n"
     "    enabled: 1 -> 0\n"
     "    decisionStrategy: 65535 -> 9\n",
     1},
    {"a condition added",
     [](Json& d) {
       // Nothing in the store has a condition of this name in webpeak, so each of its fields is
       // shown with its value alone, without an arrow.
       d["rules"][2]["conditions"].push_back({{"name", "hits"},
                                              {"instance", "web02"},
                                              {"variable", "Hits"},
                                              {"operator", "=="},
                                              {"value", "0"},
                                              {"group", 3}});
     },
     false,
     "~ rule \"webpeak\"\n"
     "  + condition \"hits\"\n"
     "      instance: \"web02\"\n"
     "      variable: \"Hits\"\n"
     "      operator: \"==\"\n"
     "      value: \"0\"\n"
     "      group: 3\n",
     1},
    {"a condition removed", [](Json& d) { d["rules"][1]["conditions"].erase(1); }, false,
     "~ rule \"webload\"\n"
     "  - condition \"mem\"\n",
     1},
    {"a condition changed",
     [](Json& d) {
       // The name "cpu" stays, and conditions are matched by name, so this is one changed
       // condition and not a removal with an addition.
       d["rules"][1]["conditions"][0]["operator"] = "<";
       d["rules"][1]["conditions"][0]["value"] = "95";
     },
     false,
     "~ rule \"webload\"\n"
     "  ~ condition \"cpu\"\n"
     "      operator: \">\" -> \"<\"\n"
     "      value: \"90\" -> \"95\"\n",
     1},
    {"an action added, one removed, one changed",
     [](Json& d) {
       // The actions are alert and page, in that order. Index 0 is changed, index 1 erased, and
       // mail appended with no "log", which therefore shows its default, true. In the expected
       // text the file's actions come first and the removed one last.
       d["rules"][1]["actions"][0]["log"] = false;
       d["rules"][1]["actions"].erase(1);
       d["rules"][1]["actions"].push_back({{"name", "mail"}, {"order", 4}});
     },
     false,
     "~ rule \"webload\"\n"
     "  ~ action \"alert\"\n"
     "      log: true -> false\n"
     "  + action \"mail\"\n"
     "      log: true\n"
     "      order: 4\n"
     "  - action \"page\"\n",
     1},
    {"a rule added (fields not given take their defaults)",
     [](Json& d) {
       // Only the two required fields are given. The expected text still lists the other settings,
       // so a reader of the diff sees the defaults that will be stored.
       d["rules"].push_back({{"name", "mailq"}, {"group", "mail"}});
     },
     false,
     "+ rule \"mailq\"\n"
     "    group: \"mail\"\n"
     "    description: \"\"\n"
     "    enabled: 0\n"
     "    conditionListType: 0\n"
     "    sequencedActions: 0\n"
     "    executionStrategy: 0\n"
     "    decisionStrategy: 0\n",
     1},
    {"a rule the file lacks stays without --prune", [](Json& d) { d["rules"].erase(2); }, false,
     "No changes.\n", 0},
    {"a rule the file lacks goes with --prune", [](Json& d) { d["rules"].erase(2); }, true,
     "- rule \"webpeak\"\n", 1},
    {"--prune keeps the rules of groups the file does not have",
     [](Json& d) {
       // The higher index must go first: after erase(1) webpeak would move to index 1, and
       // erase(2) would be out of range. With both gone the file has no rule of group web, so
       // --prune leaves that group alone. In the row before, webload still stands for the group
       // and webpeak is removed.
       d["rules"].erase(2);
       d["rules"].erase(1);
     },
     true, "No changes.\n", 0},
    {"a rule renamed by the file",
     [](Json& d) {
       // With --prune on, webpeak would count as a rule the file lacks. As the source of a rename
       // it is neither removed nor is webquiet added: the two are compared as one rule, and only
       // the changed setting is listed.
       d["rules"][2]["name"] = "webquiet";
       d["rules"][2]["renamedFrom"] = "webpeak";
       d["rules"][2]["enabled"] = 5;
     },
     true,
     "~ rule \"webquiet\" (renamed from \"webpeak\")\n"
     "    enabled: 0 -> 5\n",
     1},
    {"a rename whose source is gone is an add",
     [](Json& d) {
       // The store has no webgone, so nothing can be renamed and webquiet is added whole. The
       // stored webpeak is now missing from the file, but without --prune it is not reported.
       d["rules"][2]["name"] = "webquiet";
       d["rules"][2]["renamedFrom"] = "webgone";
       d["rules"][2]["conditionListType"] = 2;
     },
     false,
     "+ rule \"webquiet\"\n"
     "    group: \"web\"\n"
     "    description: \"\"\n"
     "    enabled: 0\n"
     "    conditionListType: 2\n"
     "    sequencedActions: 0\n"
     "    executionStrategy: 0\n"
     "    decisionStrategy: 0\n",
     1},
    {"a rule moved to another group", [](Json& d) { d["rules"][2]["group"] = "db"; }, false,
     "~ rule \"webpeak\"\n"
     "    group: \"web\" -> \"db\"\n",
     1},
};

// Each row: diff shows the change with its status; apply makes it, after
// which diff finds nothing; the rules outside the file's reach stay.
TEST_F(RuleSetTest, DiffShowsEachKindOfChangeAndApplyMakesIt) {
  int n = 0;
  for (const DiffCase& c : kDiffCases) {
    SCOPED_TRACE(c.what);
    // Apply changes the store, so each row needs its own. The number is raised only where the file
    // is named, which pairs diff-0.db with edited-0.json, then diff-1.db with edited-1.json.
    useFreshStore("diff-" + std::to_string(n) + ".db");
    applyCanonical();
    const std::string edited =
        file("edited-" + std::to_string(n++) + ".json", editedRuleSet(c.edit));
    std::vector<std::string> diff = {"diff", edited};
    std::vector<std::string> apply = {"apply", edited};
    if (c.prune) {
      diff.push_back("--prune");
      apply.push_back("--prune");
    }
    const RunResult shown = run(diff);
    EXPECT_EQ(shown.out, c.shown);
    EXPECT_EQ(shown.err, "");
    EXPECT_EQ(shown.status, c.status);

    // Apply must report the same text as the diff before it. This also shows that diff wrote
    // nothing: had it made the change, apply would find none left to report.
    EXPECT_EQ(ok(apply), c.shown);
    // The same file is compared again, so a file must settle after one apply. For the rename row
    // this means that "renamedFrom" is accepted once webpeak is gone and webquiet is there.
    const RunResult after = run(diff);
    EXPECT_EQ(after.out, "No changes.\n");
    EXPECT_EQ(after.status, 0);
    if (!c.prune) {
      // Nothing the file lacks was touched.
      const RunResult webload = run({"export", "webload"});
      EXPECT_EQ(webload.status, 0) << webload.err;
    }
  }
}

// The edit yields one changed condition (group 1 to 7), one removed action (alert) and, through
// --prune, one removed rule (webpeak).
TEST_F(RuleSetTest, DiffAsJsonNamesOldAndNewValues) {
  useFreshStore("json.db");
  applyCanonical();
  const std::string edited = file("e.json", editedRuleSet([](Json& d) {
                                    d["rules"][1]["conditions"][0]["group"] = 7;
                                    d["rules"][1]["actions"].erase(0);
                                    d["rules"].erase(2);
                                  }));
  const RunResult r = run({"diff", edited, "--prune", "--output", "json"});
  EXPECT_EQ(r.status, 1) << r.err;
  // The text is compared whole, which fixes the layout for programs that read it: one line,
  // numbers left unquoted, and the lists present even when empty. Something removed is named with
  // no fields, so its old values are not repeated.
  EXPECT_EQ(r.out,
            "{\"changed\":true,\"rules\":["
            "{\"name\":\"webload\",\"change\":\"changed\",\"fields\":[],"
            "\"conditions\":[{\"name\":\"cpu\",\"change\":\"changed\","
            "\"fields\":[{\"field\":\"group\",\"old\":1,\"new\":7}]}],"
            "\"actions\":[{\"name\":\"alert\",\"change\":\"removed\",\"fields\":[]}]},"
            "{\"name\":\"webpeak\",\"change\":\"removed\",\"fields\":[],\"conditions\":[],"
            "\"actions\":[]}]}\n");
  // The diff above left the store canonical, so the unedited file now shows no change, and "rules"
  // is an empty list rather than absent.
  const RunResult none = run({"diff", file("same.json", kCanonicalRuleSet), "--output", "json"});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out, "{\"changed\":false,\"rules\":[]}\n");
}

TEST_F(RuleSetTest, DiffIsColouredOnlyOnATerminalWithoutNoColor) {
  useFreshStore("colour.db");
  applyCanonical();
  const std::string edited =
      file("e.json", editedRuleSet([](Json& d) { d["rules"][0]["enabled"] = 3; }));
  struct Case {
    const char* what;
    const char* noColor;
    bool onTerminal;
    bool coloured;
  };
  // The second row differs from the first only in NO_COLOR, the third only in where the output
  // goes, so each tests one condition for leaving colour out.
  const Case kCases[] = {{"a terminal", nullptr, true, true},
                         {"a terminal with NO_COLOR", "1", true, false},
                         {"a pipe", nullptr, false, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // A copy for each row, so that NO_COLOR set for one does not reach the next.
    Environment e = env;
    if (c.noColor) e["NO_COLOR"] = c.noColor;
    // The command line is put together here because each row chooses its own environment and kind
    // of output. The arguments that name the store come before the command.
    std::vector<std::string> args = repositoryArgs;
    args.insert(args.end(), {"diff", edited});
    const RunResult r = c.onTerminal ? runOnTerminal(POLICYCTL_PATH, args, e, "")
                                     : runProgram(POLICYCTL_PATH, args, e);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.find("\033[33m~ rule \"dbload\"\033[0m") != std::string::npos, c.coloured)
        << r.out;
    // The change itself must be readable in every row, with no colour sequence inside it. All rows
    // can share one store, since diff leaves the value at 1.
    EXPECT_NE(r.out.find("enabled: 1 -> 3"), std::string::npos) << r.out;
  }
}

// `message` starts right after the path. A syntax error goes on with line and column, as in
// ":2:13:", while a fault in valid JSON goes on with ": " and the place within the document, as in
// ": /rules/0/group".
struct BadFile {
  const char* what;
  std::string text;
  const char* message;  // after "policyctl: FILE"
};

// The fields are pasted in after the group, so they must start with a comma: `, "enabled": 65536`
// gives a rule r in group g with that setting, and its faults are found under /rules/0. Starting
// from a std::string is what lets the char pointer be appended with +.
std::string withRule(const char* ruleFields) {
  return std::string("{\"formatVersion\": 1, \"rules\": [{\"name\": \"r\", \"group\": \"g\"") +
         ruleFields + "}]}";
}

// Each row has one fault, since one line of message is expected. Columns count from 1: in the
// first row's second line the "[" is at 12 and the stray "}" at 13. Array places count from 0, and
// a repeated entry is reported at the later place with the earlier one in brackets, as /rules/1
// and /rules/0.
const BadFile kBadFiles[] = {
    {"not JSON", "{\"formatVersion\": 1,\n  \"rules\": [}\n",
     ":2:13: not valid JSON: syntax error while parsing value - unexpected '}'; expected '[', "
     "'{', or a literal"},
    {"empty", "",
     ":1:1: not valid JSON: syntax error while parsing value - unexpected end of "
     "input; expected '[', '{', or a literal"},
    {"invalid UTF-8 in a string", "{\"formatVersion\": 1, \"rules\": [\"\xff\"]}",
     ":1:33: not valid JSON: syntax error while parsing value - invalid string: ill-formed "
     "UTF-8 byte; last read: '\"<FF>'"},
    {"not an object", "[]", ": the document: expected an object (the document)"},
    {"an unknown field", "{\"formatVersion\": 1, \"rules\": [], \"rule\": []}",
     ": /rule: unknown field \"rule\" (the document has formatVersion, rules)"},
    {"no format version", "{\"rules\": []}", ": the document: missing field \"formatVersion\""},
    {"another format version", "{\"formatVersion\": 2, \"rules\": []}",
     ": /formatVersion: unsupported format version 2 (this policyctl reads 1)"},
    {"rules not an array", "{\"formatVersion\": 1, \"rules\": {}}",
     ": /rules: expected an array of rules"},
    {"an unknown rule field", withRule(", \"colour\": \"red\""),
     ": /rules/0/colour: unknown field \"colour\" (a rule has name, group, description, "
     "enabled, conditionListType, sequencedActions, executionStrategy, decisionStrategy, "
     "conditions, actions, renamedFrom)"},
    {"a rule without group", "{\"formatVersion\": 1, \"rules\": [{\"name\": \"r\"}]}",
     ": /rules/0: missing field \"group\""},
    {"an empty rule name", "{\"formatVersion\": 1, \"rules\": [{\"name\": \"\", \"group\": \"\"}]}",
     ": /rules/0/name: a name must not be empty"},
    {"a setting above 65535", withRule(", \"enabled\": 65536"),
     ": /rules/0/enabled: 65536 is out of range 0 to 65535"},
    {"a negative setting", withRule(", \"sequencedActions\": -1"),
     ": /rules/0/sequencedActions: -1 is out of range 0 to 65535"},
    {"a fractional setting", withRule(", \"executionStrategy\": 1.5"),
     ": /rules/0/executionStrategy: expected an integer from 0 to 65535"},
    {"a setting as a string", withRule(", \"decisionStrategy\": \"1\""),
     ": /rules/0/decisionStrategy: expected an integer from 0 to 65535"},
    {"a description as a number", withRule(", \"description\": 5"),
     ": /rules/0/description: expected a string, or {\"base64\": \"...\"} for bytes that are "
     "not UTF-8"},
    {"bad base64", withRule(", \"description\": {\"base64\": \"abc\"}"),
     ": /rules/0/description/base64: not valid base64"},
    {"an unknown operator",
     withRule(", \"conditions\": [{\"name\": \"c\", \"instance\": \"i\", \"variable\": \"v\", "
              "\"operator\": \"=>\", \"value\": \"1\"}]"),
     ": /rules/0/conditions/0/operator: unknown operator \"=>\": use one of < == > >= != <="},
    {"a condition without value",
     withRule(", \"conditions\": [{\"name\": \"c\", \"instance\": \"i\", \"variable\": \"v\", "
              "\"operator\": \"<\"}]"),
     ": /rules/0/conditions/0: missing field \"value\""},
    {"a condition group above 65535",
     withRule(", \"conditions\": [{\"name\": \"c\", \"instance\": \"i\", \"variable\": \"v\", "
              "\"operator\": \"<\", \"value\": \"1\", \"group\": 70000}]"),
     ": /rules/0/conditions/0/group: 70000 is out of range 0 to 65535"},
    {"an action's log as a string",
     withRule(", \"actions\": [{\"name\": \"a\", \"log\": \"yes\"}]"),
     ": /rules/0/actions/0/log: expected true or false"},
    {"an unknown action field", withRule(", \"actions\": [{\"name\": \"a\", \"when\": 1}]"),
     ": /rules/0/actions/0/when: unknown field \"when\" (an action has name, log, order)"},
    {"a rule given twice",
     "{\"formatVersion\": 1, \"rules\": [{\"name\": \"r\", \"group\": \"g\"}, "
     "{\"name\": \"r\", \"group\": \"h\"}]}",
     ": /rules/1/name: rule \"r\" is given twice (also at /rules/0)"},
    {"a condition given twice",
     withRule(", \"conditions\": [{\"name\": \"c\", \"instance\": \"i\", \"variable\": \"v\", "
              "\"operator\": \"<\", \"value\": \"1\"}, {\"name\": \"c\", \"instance\": \"i\", "
              "\"variable\": \"v\", \"operator\": \">\", \"value\": \"2\"}]"),
     ": /rules/0/conditions/1/name: condition \"c\" is given twice (also at "
     "/rules/0/conditions/0)"},
    {"a field given twice in one object",
     withRule(
         ", \"actions\": [{\"name\": \"a\"}, {\"name\": \"b\", \"log\": true, \"log\": false}]"),
     ": /rules/0/actions/1/log: field \"log\" is given twice"},
    {"a rule renamed from one the file keeps",
     "{\"formatVersion\": 1, \"rules\": [{\"name\": \"r\", \"group\": \"g\"}, "
     "{\"name\": \"s\", \"group\": \"g\", \"renamedFrom\": \"r\"}]}",
     ": /rules/1/renamedFrom: rule \"r\" is also in the file (at /rules/0): a rule renamed from it "
     "cannot keep it"},
    {"a rule renamed twice",
     "{\"formatVersion\": 1, \"rules\": [{\"name\": \"s\", \"group\": \"g\", \"renamedFrom\": "
     "\"r\"}, {\"name\": \"t\", \"group\": \"g\", \"renamedFrom\": \"r\"}]}",
     ": /rules/1/renamedFrom: rule \"r\" is renamed twice (also at /rules/0/renamedFrom)"},
    {"an action given twice", withRule(", \"actions\": [{\"name\": \"a\"}, {\"name\": \"a\"}]"),
     ": /rules/0/actions/1/name: action \"a\" is given twice (also at /rules/0/actions/0)"},
};

// A bad file is refused by diff, apply and apply --dry-run alike: one line
// naming the place, exit status 2, nothing on standard output, the store as
// it was.
TEST_F(RuleSetTest, BadFilesAreRefusedBeforeAnythingIsSent) {
  useFreshStore("bad.db");
  applyCanonical();
  // One store and one snapshot serve all rows, because no bad file may change anything.
  const Snapshot before = stored();
  int n = 0;
  for (const BadFile& c : kBadFiles) {
    SCOPED_TRACE(c.what);
    const std::string path = file("bad-" + std::to_string(n++) + ".json", c.text);
    // The same message is required of all three, so a file is checked in full whichever command
    // reads it, and neither --prune nor --dry-run alters the outcome.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"diff", path}, {"apply", path}, {"apply", path, "--prune", "--dry-run"}}) {
      SCOPED_TRACE(args[0]);
      const RunResult r = run(args);
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.err, "policyctl: " + path + c.message + "\n");
      EXPECT_EQ(r.out, "");
    }
  }
  // Compared once, after the last row: a failure here tells that some file got through, but not
  // which one.
  EXPECT_EQ(stored(), before);
}

// No file of this name is written, so opening it fails. The message then gives the system's
// reason, and the status is the same 2 as for a file with bad content.
TEST_F(RuleSetTest, UnreadableFileIsAUsageError) {
  useFreshStore("missing.db");
  const RunResult r = run({"apply", scratch.path() + "/absent.json"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "policyctl: cannot read " + scratch.path() +
                       "/absent.json: No such file or directory\n");
}

}  // namespace
}  // namespace policyctl_test
