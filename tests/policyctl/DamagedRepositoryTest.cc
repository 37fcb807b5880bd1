// A repository file with one damaged stored instance: the command that needs
// it fails with the repository's status, naming the file and the instance;
// a listing leaves out only the rule it belongs to, and says so.

#include <sqlite3.h>

#include <gtest/gtest.h>

#include "PolicyctlFixture.h"

namespace policyctl_test {
namespace {

// Overwrites the stored bytes of the first instance of `classKey` (the
// class name in lower case, as the file keys it) with bytes of no encoding.
void damageFirstInstance(const std::string& file, const std::string& classKey) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  const std::string sql =
      "UPDATE instances SET instance = x'01ff' WHERE id = (SELECT MIN(id) "
      "FROM instances WHERE class = '" +
      classKey + "')";
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db);
  EXPECT_EQ(sqlite3_changes(db), 1);
  sqlite3_close(db);
}

struct DamageCase {
  const char* what;
  const char* classKey;
  const char* named;  // what the message must show of the instance
};

const DamageCase kDamage[] = {
    {"the rule", "vantrel_praxetpolicyrule", "PolicyRuleName=\"webload\""},
    {"its condition", "vantrel_praxetpolicycondition", "PolicyConditionName=\"cpu\""},
    {"its action", "vantrel_praxetpolicyaction", "PolicyActionName=\"alert\""},
};

TEST_F(PolicyctlTest, ADamagedInstanceIsNamedAndTheOtherRulesAreStillListed) {
  for (const DamageCase& c : kDamage) {
    SCOPED_TRACE(c.what);
    useUrl("sqlite:" + scratch.path() + "/" + c.classKey + ".db");
    createWebRule();
    ok({"create", "db", "idle"});
    damageFirstInstance(repositoryUrl().substr(7), c.classKey);
    const std::string where = repositoryUrl() + ": the stored instance ";

    RunResult r = run({"rules"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "NAME    GROUP  ENABLED  CONDITIONS  ACTIONS\n"
              "dbidle  db     0        0           0\n");
    EXPECT_EQ(r.err.rfind("policyctl: warning: rule \"webload\" left out: " + where, 0), 0u)
        << r.err;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;

    r = run({"rules", "--output", "json"});
    EXPECT_EQ(r.out,
              "{\"namespace\":\"root/cimv2\",\"rules\":[{\"name\":\"dbidle\",\"group\":\"db\","
              "\"enabled\":0,\"conditionCount\":0,\"actionCount\":0}]}\n");

    r = run({"show", "webload"});
    EXPECT_EQ(r.status, 9);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("policyctl: " + where, 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("cannot be read (stored data is damaged"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;

    EXPECT_EQ(ok({"show", "dbidle", "--output", "json"}).rfind("{\"name\":\"dbidle\"", 0), 0u);
  }
}

// The listing reads every association of the namespace, so a damaged one
// stops it, named, and so does the showing of the rule it belongs to; a
// rule shown through the association operations reads only its own.
TEST_F(PolicyctlTest, ADamagedAssociationStopsTheListingAndIsNamed) {
  useUrl("sqlite:" + scratch.path() + "/r.db");
  createWebRule();
  ok({"create", "db", "idle"});
  damageFirstInstance(repositoryUrl().substr(7), "vantrel_praxetpolicyactioninpolicyrule");
  EXPECT_EQ(ok({"show", "dbidle", "--output", "json"}).rfind("{\"name\":\"dbidle\"", 0), 0u);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"rules"}, std::vector<std::string>{"show", "webload"}}) {
    SCOPED_TRACE(args[1 < args.size() ? 1 : 0]);
    const RunResult r = run(args);
    EXPECT_EQ(r.status, 9);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("policyctl: " + repositoryUrl() +
                              ": the stored instance Vantrel_PraxetPolicyActionInPolicyRule.",
                          0),
              0u)
        << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }
}

}  // namespace
}  // namespace policyctl_test
