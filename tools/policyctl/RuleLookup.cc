#include "RuleLookup.h"

#include <algorithm>

#include <vela/cim/CIMInstance.h>
#include <vela/cim/CIMValue.h>
#include <vela/policy/PropertyReaders.h>
#include <vela/policy/RuleSet.h>

#include "Failure.h"

namespace policyctl {
namespace {

const char kRuleClass[] = "Vantrel_PraxetPolicyRule";
const char kNameKey[] = "PolicyRuleName";

cim::String ruleName(const cim::CIMObjectPath& path) {
  const cim::CIMValue value = path.getKeyValue(kNameKey);
  return value ? value.toString() : cim::String();
}

}  // namespace

std::vector<cim::CIMObjectPath> listRulePaths(cim::CIMClient& client) {
  cim::CIMObjectPathEnumeration names = client.enumInstanceNamesE(kRuleClass);
  std::vector<cim::CIMObjectPath> paths;
  while (names.hasMoreElements()) paths.push_back(names.nextElement());
  std::stable_sort(paths.begin(), paths.end(),
                   [](const cim::CIMObjectPath& a, const cim::CIMObjectPath& b) {
                     return ruleName(a).compareTo(ruleName(b)) < 0;
                   });
  return paths;
}

cim::CIMObjectPath findRulePath(cim::CIMClient& client, const std::string& name) {
  const cim::String wanted(name);
  cim::CIMObjectPathEnumeration names = client.enumInstanceNamesE(kRuleClass);
  while (names.hasMoreElements()) {
    cim::CIMObjectPath path = names.nextElement();
    if (ruleName(path).equals(wanted)) return path;
  }
  return cim::CIMObjectPath(cim::CIMNULL);
}

LoadedRule loadRuleAt(cim::CIMClient& client, const cim::CIMObjectPath& path) {
  LoadedRule loaded;
  const cim::String group = getCIMStringValue(client.getInstance(path), "GroupName");
  loaded.group = group.toStdString();
  loaded.rule.reset(new PolicyRule(group, path, &client, PolicyRule::kTraverseAssociations));
  return loaded;
}

LoadedRule loadRule(cim::CIMClient& client, const std::string& name) {
  const cim::CIMObjectPath path = findRulePath(client, name);
  if (!path) {
    throw Failure(ExitStatus::kNotFound,
                  "no rule " + quote(name) + " in namespace " +
                      client.getNameSpace().toStdString());
  }
  return loadRuleAt(client, path);
}

std::vector<RuleSummary> summarizeRules(cim::CIMClient& client) {
  PolicyRuleList loaded = LoadPolicyRules(&client);
  std::stable_sort(loaded.begin(), loaded.end(),
                   [](const std::unique_ptr<PolicyRule>& a, const std::unique_ptr<PolicyRule>& b) {
                     return ruleName(a->m_rulePath).compareTo(ruleName(b->m_rulePath)) < 0;
                   });
  std::vector<RuleSummary> rules;
  for (const std::unique_ptr<PolicyRule>& rule : loaded) {
    rules.push_back(RuleSummary{rule->m_name.toStdString(), rule->m_groupName.toStdString(),
                                rule->m_enabled, rule->m_conditions.size(),
                                rule->m_actions.size()});
  }
  return rules;
}

void requireNoRule(cim::CIMClient& client, const std::string& name) {
  if (findRulePath(client, name)) {
    throw Failure(ExitStatus::kAlreadyExists,
                  "rule " + quote(name) + " already exists in namespace " +
                      client.getNameSpace().toStdString());
  }
}

}  // namespace policyctl
