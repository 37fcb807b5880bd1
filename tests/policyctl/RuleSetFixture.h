#ifndef VELA_TESTS_POLICYCTL_RULESETFIXTURE_H
#define VELA_TESTS_POLICYCTL_RULESETFIXTURE_H

// A store holding a small canonical rule set, and rule-set files written
// beside it.

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "PolicyctlFixture.h"
#include "StoreSnapshot.h"

namespace policyctl_test {

// Three rules in two groups with every field set, as export writes them:
// byte for byte what an export of a store holding them prints. Its strings
// are what every transport carries (quotes, line ends, tabs, UTF-8).
extern const char kCanonicalRuleSet[];

// A change made to the canonical document, for a row of a table.
using DocumentEdit = std::function<void(nlohmann::ordered_json&)>;

// The canonical document with `edit` made, as a file's text.
std::string editedRuleSet(const DocumentEdit& edit);

class RuleSetTest : public PolicyctlTest {
 protected:
  // Writes `text` to the scratch file `name` and returns its path.
  std::string file(const std::string& name, const std::string& text) const;
  // Points the runs at a new, empty sqlite: store named `name`.
  void useFreshStore(const std::string& name) { useUrl("sqlite:" + scratch.path() + "/" + name); }
  // Applies the canonical rule set to the store in use.
  void applyCanonical() const { ok({"apply", file("canonical.json", kCanonicalRuleSet)}); }
  // What the store in use holds.
  Snapshot stored() const;
};

}  // namespace policyctl_test

#endif
