// --dry-run prints exactly the writes the real run then sends, and sends
// none itself: on the embedded store (compared through the store's content)
// and against vela-cimserver (also compared with the writes its log shows).

#include <gtest/gtest.h>
#include <vela/cim/CIMClient.h>
#include <vela/cim/CIMValue.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "LoggedCimServer.h"
#include "RuleSetFixture.h"

namespace policyctl_test {
namespace {

using Json = nlohmann::ordered_json;

enum class Backend { kSqlite, kServer };
// Also supplies the suffix of the test names, where gtest accepts only letters, digits and
// underscores.
std::string describe(Backend b) { return b == Backend::kSqlite ? "Sqlite" : "Server"; }
// gtest finds this through the argument's type, so it has to stay in the namespace of Backend.
// Failure messages then show "Sqlite" or "Server".
void PrintTo(Backend b, std::ostream* os) { *os << describe(b); }

struct EditCase {
  const char* what;
  std::vector<std::string> args;  // "FILE" stands for the edited rule set
};

// Each row starts from the canonical rule set, so rows do not depend on each other and can be
// added in any order. "RENAMES" stands for the second file, in which rules carry renamedFrom.
const EditCase kEdits[] = {
    {"create", {"create", "mail", "queue", "--description", "Mail queue", "--enabled", "1"}},
    {"set", {"set", "webload", "--enabled", "0", "--description", "quiet"}},
    {"rename", {"rename", "webload", "webnew"}},
    {"delete", {"delete", "webload"}},
    {"add-condition",
     {"add-condition", "webload", "disk", "--instance", "web01", "--variable", "DiskFree", "--op",
      "<", "--value", "10", "--group", "4"}},
    {"modify-condition", {"modify-condition", "webload", "cpu", "--op", "<=", "--group", "3"}},
    {"delete-condition", {"delete-condition", "webload", "mem"}},
    {"add-action", {"add-action", "dbload", "mail", "--no-log", "--order", "3"}},
    {"modify-action", {"modify-action", "webload", "alert", "--no-log"}},
    {"delete-action", {"delete-action", "webload", "page"}},
    {"apply", {"apply", "FILE"}},
    {"apply --prune", {"apply", "FILE", "--prune"}},
    {"apply renaming rules", {"apply", "RENAMES"}},
};

// The file the first apply rows use: a rule changed, one added, one left
// out.
std::string editedFile() {
  // The erase of rule 0 comes last because it shifts the others down: done first, indexes 1 and 2
  // would name different rules. The extra braces around the action of "weblate" make "actions" an
  // array holding one object.
  return editedRuleSet([](Json& d) {
    d["rules"][1]["description"] = "changed";
    d["rules"][1]["conditions"].erase(0);
    d["rules"][1]["actions"][1]["order"] = 9;
    d["rules"][2]["group"] = "db";
    d["rules"].push_back({{"name", "weblate"},
                          {"group", "web"},
                          {"actions", {{{"name", "log"}, {"log", true}, {"order", 1}}}}});
    d["rules"].erase(0);
  });
}

// Runs each test once per Backend. A test calls freshStore() first, which points policyctl at an
// empty store, and then fills it with applyCanonical().
class DryRunTest : public RuleSetTest, public ::testing::WithParamInterface<Backend> {
 protected:
  // A fresh store for each row: an sqlite: file, or a new server.
  bool freshStore(int row) {
    // The row number keeps the file and log names apart within a test. False means that there is
    // no running server, and the tests then skip.
    if (GetParam() == Backend::kSqlite) {
      useFreshStore("dry-" + std::to_string(row) + ".db");
      return true;
    }
#ifndef VELA_CIMSERVER_PATH
    return false;
#else
    m_server.reset(new LoggedCimServer(scratch.path() + "/server-" + std::to_string(row) + ".log"));
    if (!m_server->started()) return false;
    useUrl(m_server->url());
    return true;
#endif
  }

  // The SystemName the stored rules carry.
  std::string systemName() const {
    // Reads the name from the path of the first rule, without checking that there is one, so the
    // store must already hold a rule.
    cim::CIMClient client(repositoryUrl().c_str(), "root/cimv2");
    cim::CIMObjectPathEnumeration rules = client.enumInstanceNamesE("Vantrel_PraxetPolicyRule");
    return rules.nextElement().getKeyValue("SystemName").toString().toStdString();
  }

  // Stays null for Backend::kSqlite, so testing it also tells whether there is a log to compare.
  std::unique_ptr<LoggedCimServer> m_server;
};

TEST_P(DryRunTest, PrintsExactlyTheWritesTheRealRunSends) {
  const std::string edited = file("edited.json", editedFile());
  // Rule 1 is "webload" and rule 2 is "webpeak", as their renamedFrom shows. The first also
  // changes an action's order and the second its group, so a rename is tried together with other
  // edits.
  const std::string renames = file("renames.json", editedRuleSet([](Json& d) {
                                     d["rules"][1]["name"] = "webnew";
                                     d["rules"][1]["renamedFrom"] = "webload";
                                     d["rules"][1]["actions"][0]["order"] = 7;
                                     d["rules"][2]["name"] = "dbpeak";
                                     d["rules"][2]["group"] = "db";
                                     d["rules"][2]["renamedFrom"] = "webpeak";
                                   }));
  int row = 0;
  for (const EditCase& c : kEdits) {
    SCOPED_TRACE(c.what);
    if (!freshStore(row++)) GTEST_SKIP() << "vela-cimserver is not part of this build";
    applyCanonical();
    std::vector<std::string> args = c.args;
    // Only whole arguments are replaced, in a copy, as kEdits is shared by both backends.
    for (std::string& a : args) {
      if (a == "FILE") a = edited;
      if (a == "RENAMES") a = renames;
    }
    const Snapshot before = stored();
    // applyCanonical() has already sent writes, so the log is compared from this count on.
    const std::size_t writesBefore = m_server ? m_server->writes().size() : 0;

    std::vector<std::string> dry = args;
    dry.insert(dry.end(), {"--dry-run", "--output", "json"});
    const std::string printed = ok(dry);
    // Has to be checked before the real run, which changes the store itself.
    EXPECT_EQ(stored(), before) << "the dry run changed the store";
    const std::vector<std::string> operations = writeOperations(printed);
    // An empty list would match a real run that wrote nothing, and the row would prove nothing.
    EXPECT_FALSE(operations.empty()) << printed;

    ok(args);
    // The printed writes, played on the earlier snapshot, must lead to the store the real run
    // left.
    EXPECT_EQ(played(before, printed), stored()) << printed;
    if (m_server) {
      const std::vector<std::string> writes = m_server->writes();
      // Guards the iterator below, which must not start past the end of the log.
      ASSERT_GE(writes.size(), writesBefore);
      // With 12 writes before and 15 now, the last three must equal the printed operations in the
      // same order. The count was taken before the dry run, so a write sent by that run would also
      // appear here and break the match.
      EXPECT_EQ(
          std::vector<std::string>(writes.begin() + static_cast<long>(writesBefore), writes.end()),
          operations);
    }
  }
}

TEST_P(DryRunTest, ReadableListEndsSayingNothingWasSent) {
  if (!freshStore(0)) GTEST_SKIP() << "vela-cimserver is not part of this build";
  applyCanonical();
  const std::string shown = ok({"modify-action", "webload", "page", "--order", "5", "--dry-run"});
  // The order belongs to the association between rule and action, so the one write goes to that
  // instance and the action itself is not touched.
  EXPECT_EQ(
      shown,
      "ModifyInstance Vantrel_PraxetPolicyActionInPolicyRule."
      "GroupComponent=Vantrel_PraxetPolicyRule.CreationClassName=\"Vantrel_PraxetPolicyRule\","
      "SystemCreationClassName=\"Vantrel_UnitaryComputerSystem\",SystemName=\"" +
          systemName() +
          "\",PolicyRuleName=\"webload\","
          "PartComponent=Vantrel_PraxetPolicyAction.SystemCreationClassName="
          "\"Vantrel_UnitaryComputerSystem\",SystemName=\"" +
          systemName() +
          "\",PolicyRuleCreationClassName=\"Vantrel_PraxetPolicyRule\","
          "PolicyRuleName=\"webload\",CreationClassName=\"Vantrel_PraxetPolicyAction\","
          "PolicyActionName=\"page\"\n"
          "    ActionOrder = 5\n"
          "Dry run: 1 write would be sent; nothing was sent.\n");
  // The rule is already enabled with 1, so setting it again leaves nothing to send.
  EXPECT_EQ(ok({"set", "webload", "--enabled", "1", "--dry-run"}),
            "Dry run: 0 writes would be sent; nothing was sent.\n");
}

INSTANTIATE_TEST_SUITE_P(Backends, DryRunTest,
                         ::testing::Values(Backend::kSqlite, Backend::kServer),
                         [](const ::testing::TestParamInfo<Backend>& info) {
                           // Ends the test names in /Sqlite or /Server instead of an index.
                           return describe(info.param);
                         });

}  // namespace
}  // namespace policyctl_test
