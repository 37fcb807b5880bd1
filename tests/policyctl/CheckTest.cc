// policyctl check: each kind of debris an interrupted command leaves, built
// straight through a client on the store, is found, repaired with a word on
// what was done, and gone afterwards; and the command it blocked works. On
// the SQLite store and over HTTP against vela-cimserver.

#include <functional>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <vela/cim/CIMClient.h>

#include "CimServerProcess.h"
#include "PolicyctlFixture.h"
#include "StoreDamage.h"

namespace policyctl_test {
namespace {

using Counts = std::map<std::string, std::size_t>;

// The suite's parameter: the policyctl runs open an SQLite file directly, or reach a
// vela-cimserver process over HTTP.
enum class Backend { kSqlite, kServer };

// Becomes the last part of the generated test name, where GoogleTest accepts only letters, digits
// and underscores, and it must differ between backends.
std::string describe(Backend b) { return b == Backend::kSqlite ? "Sqlite" : "CimServer"; }

// Compared with the whole of standard output, so the final newline counts.
const char kNoProblems[] = "No problems in namespace root/cimv2.\n";
// Exit status of a check that found something, with or without --repair: a run that repairs
// everything still returns 11, and only the next check returns 0.
const int kProblemsFound = 11;

// What createWebRule stores.
const std::string kCpu = conditionJson("cpu", "web01", "CpuLoad", ">", "90", 1);
const std::string kAlert = actionJson("alert", true, 1);

// The keys must be those StoreDamage::counts() returns, because the maps are compared whole. For
// example, counts(2, 1, 1, 1, 1) is the undamaged store of the debris test: rules webload and
// dbidle, with one condition and one action, each associated to webload.
Counts counts(std::size_t rules, std::size_t conditions, std::size_t actions,
              std::size_t conditionAssociations, std::size_t actionAssociations) {
  return {{"Rule", rules},
          {"Condition", conditions},
          {"Action", actions},
          {"ConditionAssoc", conditionAssociations},
          {"ActionAssoc", actionAssociations}};
}

// Runs policyctl against one store at a time, while damage() and storeCounts() reach the same
// store through clients of their own. The damage therefore does not depend on policyctl commands,
// and the totals do not depend on what policyctl reports.
class CheckTest : public PolicyctlTest, public ::testing::WithParamInterface<Backend> {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp, so no server is started and the test body does not run.
    if (GetParam() == Backend::kServer && !CimServerProcess::available()) {
      GTEST_SKIP() << "vela-cimserver is not part of this build";
    }
    env["VELA_PASSWORD"] = kServerPassword;
    freshStore();
  }

  // Points the runs at a new, empty store.
  void freshStore() {
    // Numbers the SQLite files store1.db, store2.db and so on, so a test that asks for several
    // stores gets an empty file each time.
    ++m_stores;
    if (GetParam() == Backend::kSqlite) {
      useUrl("sqlite:" + scratch.path() + "/store" + std::to_string(m_stores) + ".db");
      return;
    }
    // The old server has to be gone before the new one is constructed, as both use the same
    // scratch directory. A single reset(new ...) would build the second while the first still ran.
    m_server.reset();
    m_server.reset(new CimServerProcess(scratch.path()));
    ASSERT_GT(m_server->port(), 0) << m_server->startError();
    useUrl(m_server->url("admin"));
  }

  // A client on the store the runs use, as another program would open it.
  std::unique_ptr<cim::CIMClient> storeClient() const {
    // There is no server process to ask here, so the client opens the URL the runs were given.
    if (GetParam() == Backend::kSqlite) {
      return std::make_unique<cim::CIMClient>(repositoryUrl().c_str(), "root/cimv2");
    }
    return m_server->client();
  }

  // The client and the StoreDamage last only for this call, so `build` must not keep the
  // reference. The client is released before the next policyctl run starts.
  void damage(const std::function<void(StoreDamage&)>& build) const {
    std::unique_ptr<cim::CIMClient> client = storeClient();
    StoreDamage store(*client);
    build(store);
  }

  Counts storeCounts() const {
    std::unique_ptr<cim::CIMClient> client = storeClient();
    return StoreDamage(*client).counts();
  }

  // Runs check with `args`, expecting `status` and nothing on standard error;
  // returns its JSON document.
  nlohmann::json checkJson(const std::vector<std::string>& args, int status) const {
    // `args` go after the output options, so a caller passes just what differs, such as --repair.
    std::vector<std::string> all = {"check", "--output", "json"};
    all.insert(all.end(), args.begin(), args.end());
    const RunResult r = run(all);
    EXPECT_EQ(r.status, status) << r.err;
    EXPECT_EQ(r.err, "");
    // Output that is not JSON makes parse throw, which ends the test as a failure.
    return nlohmann::json::parse(r.out);
  }

  // Stores made so far in this test; GoogleTest builds a new fixture for each test, so numbering
  // starts again at 1.
  int m_stores = 0;
  // Stays null on the SQLite backend.
  std::unique_ptr<CimServerProcess> m_server;
};

// One finding as check reports it.
struct Expected {
  // The cases use "orphan", "no-rule", "dangling-association" and "duplicate". The first two are
  // reported on the member instance, the last two on the association; classOf() relies on this.
  const char* kind;
  const char* memberKind;
  const char* rule;
  const char* member;
  const char* missing;  // the "missing" array joined by ","
  // "adopt" associates the member with its rule. "remove" deletes the reported object alone, and
  // "remove-member-and-association" also deletes the member that a duplicate association points
  // to.
  const char* action;
};

// One row of the debris test. The damage is applied to a store holding rule webload, with
// condition cpu and action alert, and the empty rule dbidle; the fields below follow the order in
// which the test uses them.
struct DamageCase {
  const char* what;
  std::function<void(StoreDamage&)> damage;
  // Compared by position, so the order of reporting is part of the expectation: in the cases here
  // dangling associations come before the members they leave behind.
  std::vector<Expected> findings;
  // A command that fails with `blockedStatus` before the repair and works
  // after it; none when empty.
  std::vector<std::string> blocked;
  // Not read when `blocked` is empty; those rows hold 0.
  int blockedStatus;
  // Commands that work after the repair (and after `blocked`).
  std::vector<std::vector<std::string>> then;
  // What show webload lists at the end.
  std::string conditions;
  // Like `conditions`, the JSON objects joined by commas, without brackets; an empty string stands
  // for an empty list.
  std::string actions;
  // Totals for the whole store after the last command, dbidle and its members included, so debris
  // that webload does not show would still be noticed.
  Counts stored;
};

// Works out the CIM class a finding must name from its kind and member kind. A "duplicate"
// condition, for example, gives the association class, even where the repair deletes the condition
// as well.
const char* classOf(const Expected& e) {
  const bool association =
      std::string(e.kind) == "dangling-association" || std::string(e.kind) == "duplicate";
  const bool condition = std::string(e.memberKind) == "condition";
  if (association) {
    return condition ? "Vantrel_PraxetPolicyConditionInPolicyRule"
                     : "Vantrel_PraxetPolicyActionInPolicyRule";
  }
  return condition ? "Vantrel_PraxetPolicyCondition" : "Vantrel_PraxetPolicyAction";
}

std::string joined(const nlohmann::json& array) {
  std::string out;
  // The comma goes in front of each item once `out` holds text: ["rule","member"] gives
  // "rule,member" and an empty array gives "".
  for (const auto& item : array) out += (out.empty() ? "" : ",") + item.get<std::string>();
  return out;
}

// `repair` is both the document's flag and the expected `done` of each finding, so this fits a
// plain check or a repair that ran to its end, not one that stopped part way.
void expectFindings(const nlohmann::json& document, const std::vector<Expected>& expected,
                    bool repair) {
  EXPECT_EQ(document["namespace"], "root/cimv2");
  EXPECT_EQ(document["repair"], repair);
  const nlohmann::json& findings = document["findings"];
  // Fatal, because the loop indexes the JSON array by the expected count.
  ASSERT_EQ(findings.size(), expected.size()) << document.dump();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Expected& e = expected[i];
    const nlohmann::json& f = findings[i];
    SCOPED_TRACE(f.dump());
    EXPECT_EQ(f["kind"], e.kind);
    EXPECT_EQ(f["memberKind"], e.memberKind);
    EXPECT_EQ(f["class"], classOf(e));
    EXPECT_EQ(f["rule"], e.rule);
    EXPECT_EQ(f["member"], e.member);
    EXPECT_EQ(joined(f["missing"]), e.missing);
    EXPECT_EQ(f["action"], e.action);
    EXPECT_EQ(f["done"], repair);
    // The wording is left open here; the debris test compares the `repair` sentence with what a
    // repairing run prints.
    EXPECT_NE(f["problem"], "");
    EXPECT_NE(f["repair"], "");
    const std::string path = f["path"];
    EXPECT_NE(path.find(classOf(e)), std::string::npos);
    const nlohmann::json& keys = f["keys"];
    // An association is identified by its two references, a member by its own name and the name of
    // its rule, so the keys to expect depend on the class.
    if (std::string(classOf(e)).find("InPolicyRule") != std::string::npos) {
      EXPECT_TRUE(keys.contains("GroupComponent"));
      EXPECT_TRUE(keys.contains("PartComponent"));
    } else {
      const char* nameKey =
          std::string(e.memberKind) == "condition" ? "PolicyConditionName" : "PolicyActionName";
      EXPECT_EQ(keys[nameKey], e.member);
      EXPECT_EQ(keys["PolicyRuleName"], e.rule);
    }
  }
}

// getline drops the newline and yields no empty line after a final one, so the last element is the
// last line printed.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The whole line must match; a sentence inside a longer line does not count.
bool hasLine(const std::string& text, const std::string& line) {
  for (const std::string& l : linesOf(text)) {
    if (l == line) return true;
  }
  return false;
}

// The table is built on the first call, from a running test, when the file-level strings kCpu and
// kAlert it copies are already initialised.
const std::vector<DamageCase>& damageCases() {
  static const std::vector<DamageCase> kCases = {
      {"a condition instance without its association (add-condition cut off)",
       [](StoreDamage& s) { s.addMember(Member::kCondition, "webload", "disk", "80"); },
       {{"orphan", "condition", "webload", "disk", "", "adopt"}},
       {"modify-condition", "webload", "disk", "--value", "70"},
       3,
       {},
       kCpu + "," + conditionJson("disk", "web01", "disk", ">", "70", 0),
       kAlert,
       counts(2, 2, 1, 2, 1)},
      {"an action instance without its association (add-action cut off)",
       [](StoreDamage& s) { s.addMember(Member::kAction, "webload", "page", "true"); },
       {{"orphan", "action", "webload", "page", "", "adopt"}},
       {"modify-action", "webload", "page", "--no-log"},
       3,
       {},
       kCpu,
       kAlert + "," + actionJson("page", false, 0),
       counts(2, 1, 2, 1, 2)},
      {"an association whose condition is gone",
       [](StoreDamage& s) { s.remove(s.member(Member::kCondition, "cpu")); },
       {{"dangling-association", "condition", "webload", "cpu", "member", "remove"}},
       {"show", "webload"},
       5,
       {{"add-condition", "webload", "cpu", "--instance", "web02", "--variable", "CpuLoad", "--op",
         "<", "--value", "5"}},
       conditionJson("cpu", "web02", "CpuLoad", "<", "5", 0),
       kAlert,
       counts(2, 1, 1, 1, 1)},
      {"an association whose action is gone",
       [](StoreDamage& s) { s.remove(s.member(Member::kAction, "alert")); },
       {{"dangling-association", "action", "webload", "alert", "member", "remove"}},
       {"show", "webload"},
       5,
       {},
       kCpu,
       "",
       counts(2, 1, 0, 1, 0)},
      {"the rule and its condition gone, its action and both associations left",
       [](StoreDamage& s) {
         // Both associations outlive the instances they point to. The one to cpu has lost both
         // ends, hence "rule,member"; the one to alert has lost only the rule. With the rule gone,
         // alert has nothing to be adopted by and is removed.
         s.remove(s.rule("webload"));
         s.remove(s.member(Member::kCondition, "cpu"));
       },
       {{"dangling-association", "condition", "webload", "cpu", "rule,member", "remove"},
        {"dangling-association", "action", "webload", "alert", "rule", "remove"},
        {"no-rule", "action", "webload", "alert", "", "remove"}},
       {},
       0,
       // A rule of that name loads again, without the old members.
       {{"create", "web", "load", "--description", "Web server under load", "--enabled", "1",
         "--condition-list-type", "1"}},
       "",
       "",
       counts(2, 0, 0, 0, 0)},
      {"a condition under a rule name that does not exist",
       [](StoreDamage& s) { s.addMember(Member::kCondition, "ghost", "c", "1"); },
       {{"no-rule", "condition", "ghost", "c", "", "remove"}},
       {},
       0,
       {{"create", "g", "ghost", "--real-name"},
        {"add-condition", "ghost", "c", "--instance", "web01", "--variable", "c", "--op", ">",
         "--value", "2"}},
       kCpu,
       kAlert,
       counts(3, 2, 1, 2, 1)},
      // Both stores enumerate in creation order: the loader keeps the
      // association made first.
      {"a second condition of the same name associated to the rule",
       [](StoreDamage& s) {
         // The twin has the member and rule name of the stored cpu, with "otherhost" setting it
         // apart. Its association came second, so the value 90 stays and 99 goes; no other rule
         // loads the twin, so the instance is deleted along with its association.
         const cim::CIMObjectPath twin =
             s.addMember(Member::kCondition, "webload", "cpu", "99", "otherhost");
         s.associate(Member::kCondition, s.rule("webload"), twin, 5);
       },
       {{"duplicate", "condition", "webload", "cpu", "", "remove-member-and-association"}},
       {},
       0,
       {},
       kCpu,
       kAlert,
       counts(2, 1, 1, 1, 1)},
      {"a condition of another rule also associated to the rule, whose name it has",
       [](StoreDamage& s) {
         // Its own rule name, ghost, does not exist, yet the one finding is "duplicate" and not
         // "no-rule", because an association ties it to webload.
         const cim::CIMObjectPath other = s.addMember(Member::kCondition, "ghost", "cpu", "99");
         s.associate(Member::kCondition, s.rule("webload"), other, 5);
       },
       {{"duplicate", "condition", "webload", "cpu", "", "remove-member-and-association"}},
       {},
       0,
       {},
       kCpu,
       kAlert,
       counts(2, 1, 1, 1, 1)},
      {"a condition that two rules load, one of which has another of its name",
       [](StoreDamage& s) {
         // In webload this condition loses to the rule's own cpu, but in dbidle it is the only one
         // of that name. The repair therefore deletes just the webload association: two conditions
         // and two condition associations remain.
         const cim::CIMObjectPath shared = s.addMember(Member::kCondition, "ghost", "cpu", "99");
         s.associate(Member::kCondition, s.rule("webload"), shared, 5);
         s.associate(Member::kCondition, s.rule("dbidle"), shared, 2);
       },
       {{"duplicate", "condition", "webload", "cpu", "", "remove"}},
       {},
       0,
       {{"modify-condition", "dbidle", "cpu", "--value", "98"}},  // dbidle still loads it
       kCpu,
       kAlert,
       counts(2, 2, 1, 2, 1)},
      {"a condition without association whose rule has one of that name",
       [](StoreDamage& s) { s.addMember(Member::kCondition, "webload", "cpu", "99", "otherhost"); },
       {{"orphan", "condition", "webload", "cpu", "", "remove"}},
       {},
       0,
       {},
       kCpu,
       kAlert,
       counts(2, 1, 1, 1, 1)},
      {"a condition whose only association names a rule that is not there",
       [](StoreDamage& s) {
         // The association names a webload on another host, which is not stored, so it dangles and
         // is removed. That leaves disk an orphan of the real webload, which adopts it with 0
         // where the removed association had 4.
         const cim::CIMObjectPath disk = s.addMember(Member::kCondition, "webload", "disk", "80");
         s.associate(Member::kCondition, StoreDamage::onSystem(s.rule("webload"), "otherhost"),
                     disk, 4);
       },
       {{"dangling-association", "condition", "webload", "disk", "rule", "remove"},
        {"orphan", "condition", "webload", "disk", "", "adopt"}},
       {},
       0,
       {},
       kCpu + "," + conditionJson("disk", "web01", "disk", ">", "80", 0),
       kAlert,
       counts(2, 2, 1, 2, 1)},
  };
  return kCases;
}

TEST_P(CheckTest, EachKindOfDebrisIsFoundRepairedAndGone) {
  for (const DamageCase& c : damageCases()) {
    SCOPED_TRACE(c.what);
    // Replaces the store SetUp made, so no case sees what an earlier one left.
    freshStore();
    createWebRule();
    ok({"create", "db", "idle"});  // a rule the damage does not touch
    // Comes after the rules are created, since most cases look up their stored instances to remove
    // or associate them.
    damage(c.damage);
    if (!c.blocked.empty()) {
      // Shows that the damage does get in the way; the same command has to succeed after the
      // repair.
      EXPECT_EQ(run(c.blocked).status, c.blockedStatus);
    }

    const nlohmann::json found = checkJson({}, kProblemsFound);
    expectFindings(found, c.findings, false);

    const RunResult table = run({"check"});
    EXPECT_EQ(table.status, kProblemsFound);
    const std::vector<std::string> lines = linesOf(table.out);
    // Three lines besides the findings: the count, the column header and the closing hint. One
    // finding therefore makes four lines, with its row at index 2. The check is fatal because the
    // lines are indexed below.
    ASSERT_EQ(lines.size(), c.findings.size() + 3) << table.out;
    EXPECT_EQ(lines[0], std::to_string(c.findings.size()) +
                            (c.findings.size() == 1 ? " problem" : " problems") +
                            " in namespace root/cimv2:");
    // rfind with position 0 matches only at the start of the line, so this is a prefix test.
    EXPECT_EQ(lines[1].rfind("KIND", 0), 0u) << lines[1];
    for (std::size_t i = 0; i < c.findings.size(); ++i) {
      EXPECT_EQ(lines[i + 2].rfind(c.findings[i].kind, 0), 0u) << lines[i + 2];
    }
    EXPECT_EQ(lines.back(), "policyctl check --repair repairs them.");

    const RunResult repaired = run({"check", "--repair"});
    EXPECT_EQ(repaired.status, kProblemsFound) << repaired.err;
    EXPECT_EQ(repaired.err, "");
    // The sentences come from the check made before the repair, so the repairing run must print
    // the same wording, each on a line of its own.
    for (const nlohmann::json& f : found["findings"]) {
      EXPECT_TRUE(hasLine(repaired.out, f["repair"])) << f["repair"] << "\n" << repaired.out;
      if (f["action"] == "adopt") {
        const char* defaults = f["memberKind"] == "condition"
                                   ? "with the default values GroupNumber 0, ConditionNegated false"
                                   : "with the default values ActionOrder 0";
        // Adoption creates the association with default values, which need not be those the
        // interrupted command was given, so the output has to name them.
        EXPECT_NE(repaired.out.find(defaults), std::string::npos) << repaired.out;
      }
    }

    EXPECT_EQ(ok({"check"}), kNoProblems);
    // Run before `then` and before the final comparison, so its effect belongs to the expected
    // state: the adopted disk shows 70, not the 80 it was stored with.
    if (!c.blocked.empty()) ok(c.blocked);
    for (const std::vector<std::string>& command : c.then) ok(command);
    EXPECT_EQ(ok({"show", "webload", "--output", "json"}), webRuleJson(c.conditions, c.actions));
    EXPECT_EQ(storeCounts(), c.stored);
  }
}

TEST_P(CheckTest, RepairInJsonSaysWhatWasDone) {
  createWebRule();
  // The rule gone with its condition, and an orphan action of a rule that
  // exists: removals and an adoption in one run.
  damage([](StoreDamage& s) {
    // Leaves alert and two associations behind; dbidle is created only afterwards, so this damage
    // cannot touch it.
    s.remove(s.rule("webload"));
    s.remove(s.member(Member::kCondition, "cpu"));
  });
  ok({"create", "db", "idle"});
  damage([](StoreDamage& s) { s.addMember(Member::kAction, "dbidle", "page", "false"); });
  const std::vector<Expected> expected = {
      {"dangling-association", "condition", "webload", "cpu", "rule,member", "remove"},
      {"dangling-association", "action", "webload", "alert", "rule", "remove"},
      {"no-rule", "action", "webload", "alert", "", "remove"},
      {"orphan", "action", "dbidle", "page", "", "adopt"}};
  expectFindings(checkJson({"--repair"}, kProblemsFound), expected, true);
  // A second run finds nothing and exits with 0, which shows that the `done` flags above were true
  // of the store.
  expectFindings(checkJson({}, 0), {}, false);
  EXPECT_EQ(ok({"show", "dbidle", "--output", "json"}),
            "{\"name\":\"dbidle\",\"group\":\"db\",\"description\":\"\",\"enabled\":0,"
            "\"conditionListType\":0,\"sequencedActions\":0,\"executionStrategy\":0,"
            "\"decisionStrategy\":0,\"conditions\":[],\"actions\":[" +
                actionJson("page", false, 0) + "]}\n");
  // What is left is dbidle, its adopted action page and the association the repair made for it.
  EXPECT_EQ(storeCounts(), counts(1, 0, 1, 0, 1));
}

TEST_P(CheckTest, ACleanStoreReportsNothing) {
  struct Case {
    const char* what;
    std::function<void()> build;
  };
  // The builders are stored as functions so that each runs after freshStore() and fills its own
  // store.
  const Case kCases[] = {
      {"no rules", [] {}},
      {"rules with members",
       [this] {
         createWebRule();
         ok({"create", "db", "idle"});
         ok({"add-condition", "dbidle", "cpu", "--instance", "db01", "--variable", "CpuLoad",
             "--op", "<", "--value", "5"});
       }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    freshStore();
    ok({"rules"});  // makes the store ready
    c.build();
    // Taken before the first check, to show that neither check nor --repair changes the totals of
    // a store without debris.
    const Counts stored = storeCounts();
    EXPECT_EQ(ok({"check"}), kNoProblems);
    EXPECT_EQ(ok({"check", "--repair"}), kNoProblems);
    // Compared as text, not parsed, so key order and spacing are fixed too.
    EXPECT_EQ(ok({"check", "--output", "json"}),
              "{\"namespace\":\"root/cimv2\",\"repair\":false,\"findings\":[]}\n");
    EXPECT_EQ(ok({"check", "--repair", "--output", "json"}),
              "{\"namespace\":\"root/cimv2\",\"repair\":true,\"findings\":[]}\n");
    EXPECT_EQ(storeCounts(), stored);
  }
}

TEST_P(CheckTest, ANamespaceWithoutThePolicySchemaIsAClearError) {
  std::vector<std::string> args = {"check"};
  std::string nameSpace = "root/cimv2";
  if (GetParam() == Backend::kSqlite) {
    // An embedded store that policyctl takes as it is, with other classes.
    const std::string mof = scratch.path() + "/other.mof";
    writeFile(mof, "class Other_Thing { [Key] string Name; };\n");
    useUrl("sqlite:" + scratch.path() + "/other.db?mof=" + mof);
  } else {
    // On the server the missing schema is a matter of the namespace, so the runs name another one;
    // the option stands before the command.
    nameSpace = "root/empty";
    args = {"--namespace", nameSpace, "check"};
  }
  for (const char* repair : {"", "--repair"}) {
    std::vector<std::string> all = args;
    // The empty entry means a plain check; passing it on would hand policyctl an empty argument.
    if (repair[0]) all.push_back(repair);
    const RunResult r = run(all);
    EXPECT_EQ(r.status, 5);
    // Nothing goes to standard output, so the failure cannot be taken for a check that found no
    // problems.
    EXPECT_EQ(r.out, "");
    // The comparison stops at CIM_ERR_, which leaves open the code each store answers with.
    EXPECT_EQ(r.err.rfind("policyctl: namespace " + nameSpace +
                              " does not hold the policy schema: the server answered CIM_ERR_",
                          0),
              0u)
        << r.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, CheckTest, ::testing::Values(Backend::kSqlite, Backend::kServer),
                         [](const ::testing::TestParamInfo<Backend>& info) {
                           // Gives names ending in Sqlite or CimServer instead of a parameter
                           // index.
                           return describe(info.param);
                         });

}  // namespace
}  // namespace policyctl_test
