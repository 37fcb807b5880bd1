#ifndef VELA_TESTS_PERSISTENCE_RULEBUILDER_H
#define VELA_TESTS_PERSISTENCE_RULEBUILDER_H

#include <string>
#include <vector>

#include <vela/cim/CIMClient.h>
#include <vela/policy/PolicyRule.h>

namespace persistence_test {

// Commits, through `client`, a new rule group+name with one condition per
// name in `conditions` (instance "inst-<name>", variable "var", value "1",
// type 1, group 0, not negated) and one action per name in `actions` (logging
// on, order 0). Returns the rule's path.
inline cim::CIMObjectPath storeRule(cim::CIMClient& client, const char* group, const char* name,
                                    const std::vector<std::string>& conditions,
                                    const std::vector<std::string>& actions) {
  PolicyRule rule(group);
  rule.SetName(name, false);
  for (const std::string& c : conditions) {
    rule.AddCondition(c.c_str(), ("inst-" + c).c_str(), "var", "1", 1);
  }
  for (const std::string& a : actions) rule.AddAction(a.c_str(), cim::Bool(true));
  if (!rule.CommitRuleObject(&client)) throw std::runtime_error("storeRule: commit failed");
  return rule.m_rulePath;
}

}  // namespace persistence_test

#endif
