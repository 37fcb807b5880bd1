// A namespace that holds only part of the policy schema: the commands that
// write refuse before writing anything, and those that read or delete do
// what the classes present allow.

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include <vela/cim/CIMClient.h>
#include <vela/cim/CIMInstance.h>
#include <vela/cim/CIMValue.h>

#include "PolicyctlFixture.h"

namespace policyctl_test {
namespace {

const char kRuleClass[] = "Vantrel_PraxetPolicyRule";
// Must name the class that schemaWithoutConditionAssociation cuts out, because the expected
// messages are built from it.
const char kMissing[] = "Vantrel_PraxetPolicyConditionInPolicyRule";

// The policy schema without the association class of conditions.
std::string schemaWithoutConditionAssociation() {
  std::ifstream in(std::string(VELA_SOURCE_DIR) + "/schema/vela-policy.mof");
  std::string mof((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The class is found by the start of its qualifier text, and the first "};" after that closes
  // it. When the start isn't found, the second search begins at npos and fails as well.
  const std::size_t begin = mof.find("[Association, Description(\"Ties a condition");
  const std::size_t end = mof.find("};", begin);
  // An empty result makes SetUp stop with a message; otherwise the tests would run on a complete
  // schema.
  if (begin == std::string::npos || end == std::string::npos) return std::string();
  // The 2 takes in the "};" itself: with begin 100 and end 180, 82 characters go, up to and
  // including position 181.
  return mof.erase(begin, end + 2 - begin);
}

class PartialSchemaTest : public PolicyctlTest {
 protected:
  // The order matters: the reduced schema must be on disk and the URL set before the client opens
  // the repository and stores the rule.
  void SetUp() override {
    const std::string mof = schemaWithoutConditionAssociation();
    ASSERT_FALSE(mof.empty()) << "the schema's condition association was not found";
    const std::string file = scratch.path() + "/partial.mof";
    writeFile(file, mof);
    // Kept without the ?mof part, which is added for the runs; storedRules opens the same database
    // by this plain URL.
    m_url = "sqlite:" + scratch.path() + "/partial.db";
    // The URL's own schema: policyctl sets nothing up in it.
    useUrl(m_url + "?mof=" + file);
    // A rule stored as it was before the check, by another program.
    cim::CIMClient client(repositoryUrl().c_str(), "root/cimv2");
    // Stored through the client because policyctl's own create is refused in this namespace. No
    // enabled property is set, and show is expected to print 0 for it.
    cim::CIMInstance rule(kRuleClass);
    rule.setProperty("CreationClassName", cim::CIMValue(kRuleClass));
    rule.setProperty("SystemCreationClassName", cim::CIMValue("Vantrel_UnitaryComputerSystem"));
    rule.setProperty("SystemName", cim::CIMValue("host"));
    rule.setProperty("PolicyRuleName", cim::CIMValue("webload"));
    rule.setProperty("GroupName", cim::CIMValue("web"));
    client.createInstance(rule);
  }

  // Counts with a client of its own, so the answer doesn't rest on policyctl's output.
  std::size_t storedRules() const {
    return cim::CIMClient(m_url.c_str(), "root/cimv2")
        .enumInstanceNamesE(kRuleClass)
        .numberOfElements();
  }

  std::string m_url;
};

// The part shared by the refusal and the warnings: a refusal ends after it, a warning goes on with
// a semicolon and what was done instead.
const std::string kLacks = std::string("namespace root/cimv2 lacks the policy classes ") +
                           kMissing + ": load the policy schema (vela-policy.mof) into it";

TEST_F(PartialSchemaTest, WritesAreRefusedBeforeAnythingIsWritten) {
  // create loads no rule first, so its message is known in full and compared exactly; for the
  // edits below only the class name is looked for.
  const RunResult created = run({"create", "web", "peak"});
  EXPECT_EQ(created.status, 5);
  EXPECT_EQ(created.err, "policyctl: " + kLacks + "\n");
  EXPECT_EQ(created.out, "");
  // These load the rule first, which reads the missing class.
  const std::vector<std::vector<std::string>> kEdits = {
      {"add-action", "webload", "alert"},
      {"set", "webload", "--enabled", "1"},
      {"rename", "webload", "webpeak"},
  };
  for (const std::vector<std::string>& args : kEdits) {
    SCOPED_TRACE(args[0]);
    const RunResult r = run(args);
    EXPECT_EQ(r.status, 5);
    EXPECT_NE(r.err.find(kMissing), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // Still the one rule from SetUp; a create that had written before refusing would make it 2.
  EXPECT_EQ(storedRules(), 1u);
  // Each refused edit would leave its own trace here: a rename the name "webpeak", a set
  // "enabled":1, an added action a filled list. It uses run because show succeeds with a warning,
  // which ok would reject.
  const RunResult shown = run({"show", "webload", "--output", "json"});
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_NE(shown.out.find("\"name\":\"webload\""), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("\"enabled\":0,"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("\"actions\":[]"), std::string::npos) << shown.out;
}

TEST_F(PartialSchemaTest, ReadsAndDeleteDoWhatThePresentClassesAllowAndSaySo) {
  const std::string warning = "policyctl: warning: " + kLacks;
  RunResult r = run({"rules"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "NAME     GROUP  ENABLED  CONDITIONS  ACTIONS\n"
            "webload  web    0        0           0\n");
  // The warning goes to standard error, so standard output stays as a script would expect it.
  EXPECT_EQ(r.err, warning + "; shown without the members it cannot hold\n");

  r = run({"show", "webload", "--output", "json"});
  EXPECT_EQ(r.status, 0) << r.err;
  // rfind with position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(r.out.rfind("{\"name\":\"webload\",\"group\":\"web\",", 0), 0u) << r.out;
  EXPECT_EQ(r.err, warning + "; shown without the members it cannot hold\n");

  r = run({"delete", "webload"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Deleted rule \"webload\".\n");
  EXPECT_EQ(r.err, warning + "; deleted the rule and what could be found of it\n");
  // The warning doesn't excuse the rule itself: it must be gone from the repository.
  EXPECT_EQ(storedRules(), 0u);
}

}  // namespace
}  // namespace policyctl_test
