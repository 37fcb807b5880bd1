// One promise of --output json across every command that prints data: the
// document is valid JSON (and so UTF-8) on one line, whatever bytes a stored
// name or value holds; a byte that is not part of UTF-8 is shown as U+FFFD.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <vela/cim/CIMClient.h>
#include <vela/policy/PolicyRule.h>

#include "PolicyctlFixture.h"

namespace policyctl_test {
namespace {

const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

std::string replaced(const std::string& prefix) { return prefix + kReplacement; }

TEST_F(PolicyctlTest, JsonIsValidWhateverBytesAreStored) {
  ok({"rules"});  // makes the default repository ready
  {
    // Bytes no UTF-8 has, as another program may have stored them; a cut
    // sequence and a lone continuation byte too.
    cim::CIMClient client(repositoryUrl().c_str(), "root/cimv2");
    PolicyRule rule("g\xFF");
    rule.SetName("n\xFE", false);
    rule.SetComments("d\xFF");
    rule.AddCondition("c\xC3", "i\x80", "v\xFF", "x\xF0\x9F", 1, 2, cim::Bool(false));
    rule.AddAction("a\xFF", cim::Bool(true), 3);
    ASSERT_TRUE(rule.CommitRuleObject(&client));
  }
  const std::string name = "g\xFFn\xFE";
  struct Place {
    const char* what;
    std::vector<std::string> args;
  };
  const Place kPlaces[] = {
      {"rules", {"rules", "--output", "json"}},
      {"show", {"show", name, "--output", "json"}},
      {"an edit prints the rule", {"--output", "json", "set", name, "--enabled", "1"}},
      {"delete", {"delete", name, "--output", "json"}},
  };
  for (const Place& p : kPlaces) {
    SCOPED_TRACE(p.what);
    const std::string out = ok(p.args);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.find('\n'), out.size() - 1) << out;
    nlohmann::json document;
    // parse() is strict: it refuses a document that is not UTF-8.
    ASSERT_NO_THROW(document = nlohmann::json::parse(out)) << out;
    const std::string shownName = replaced("g") + replaced("n");
    if (document.contains("rules")) {
      EXPECT_EQ(document["rules"][0]["name"], shownName);
      EXPECT_EQ(document["rules"][0]["group"], replaced("g"));
    } else if (document.contains("deleted")) {
      EXPECT_EQ(document["deleted"], shownName);
    } else {
      EXPECT_EQ(document["name"], shownName);
      EXPECT_EQ(document["description"], replaced("d"));
      const nlohmann::json& c = document["conditions"][0];
      EXPECT_EQ(c["name"], replaced("c"));
      EXPECT_EQ(c["instance"], replaced("i"));
      EXPECT_EQ(c["variable"], replaced("v"));
      EXPECT_EQ(c["value"], replaced("x"));
      EXPECT_EQ(document["actions"][0]["name"], replaced("a"));
    }
  }
}

}  // namespace
}  // namespace policyctl_test
