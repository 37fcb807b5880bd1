/*
 * Finds stored rules by name and loads or summarizes them. Lookups go by the PolicyRuleName key of
 * enumerated paths: findRulePath scans for it, and loadRule and requireNoRule turn its null or
 * non-null result into opposite failures. loadRuleAt does the loading of single rules.
 * summarizeRules first tries one bulk load and falls back to loading rule by rule when a damaged
 * instance stops it.
 */
#include "RuleLookup.h"

#include <algorithm>

#include <vela/cim/CIMInstance.h>
#include <vela/cim/CIMValue.h>
#include <vela/cim/EmbeddedHandle.h>
#include <vela/policy/PropertyReaders.h>
#include <vela/policy/RuleSet.h>
#include <vela/policy/SchemaNames.h>

#include "Failure.h"
#include "PolicyClasses.h"

namespace policyctl {
namespace {

// A path without the key counts as having an empty name, so sorting and matching need no null
// check of their own.
cim::String ruleName(const cim::CIMObjectPath& path) {
  const cim::CIMValue value = path.getKeyValue(schema::kPolicyRuleName);
  return value ? value.toString() : cim::String();
}

}  // namespace

std::vector<cim::CIMObjectPath> listRulePaths(cim::CIMClient& client) {
  cim::CIMObjectPathEnumeration names = client.enumInstanceNamesE(kRuleClass);
  std::vector<cim::CIMObjectPath> paths;
  while (names.hasMoreElements()) paths.push_back(names.nextElement());
  // Stable, so that rules with equal names keep the order of the enumeration.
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
  // A null path tests false, which is how loadRule and requireNoRule tell that nothing matched.
  return cim::CIMObjectPath(cim::CIMNULL);
}

LoadedRule loadRuleAt(cim::CIMClient& client, const cim::CIMObjectPath& path) {
  LoadedRule loaded;
  // The instance is fetched here for its GroupName alone, which the PolicyRule constructor needs
  // and which callers later take from LoadedRule.
  const cim::String group = getCIMStringValue(client.getInstance(path), "GroupName");
  loaded.group = group.toStdString();
  loaded.rule.reset(new PolicyRule(group, path, &client, PolicyRule::kTraverseAssociations));
  return loaded;
}

LoadedRule loadRule(cim::CIMClient& client, const std::string& name) {
  const cim::CIMObjectPath path = findRulePath(client, name);
  if (!path) {
    throw Failure(ExitStatus::kNotFound, "no rule " + quote(name) + " in namespace " +
                                             client.getNameSpace().toStdString());
  }
  return loadRuleAt(client, path);
}

namespace {

// Rule by rule, for a namespace in which one damaged instance spoils the
// bulk load: a rule that a damaged instance of its own keeps from loading is
// left out with a warning, and the others are listed.
std::vector<RuleSummary> summarizeRuleByRule(cim::CIMClient& client,
                                             const std::function<void(const std::string&)>& warn) {
  std::vector<RuleSummary> rules;
  for (const cim::CIMObjectPath& path : listRulePaths(client)) {
    LoadedRule loaded;
    try {
      loaded = loadRuleAt(client, path);
    } catch (const cim::DamagedInstanceException& e) {
      // Loading any rule reads every association of the namespace: a damaged
      // one belongs to no rule alone and stops the listing (it throws here).
      client.enumInstancesE(kConditionAssociationClass);
      client.enumInstancesE(kActionAssociationClass);
      // Both enumerations passed, so the damage is this rule's own. With rules A, B and C of which
      // B is damaged, a warning names B and the list holds A and C.
      warn("rule " + quote(ruleName(path).toStdString()) + " left out: " + e.what());
      continue;
    }
    rules.push_back(RuleSummary{loaded.rule->m_name.toStdString(), loaded.group,
                                loaded.rule->m_enabled, loaded.rule->m_conditions.size(),
                                loaded.rule->m_actions.size()});
  }
  return rules;
}

}  // namespace

std::vector<RuleSummary> summarizeRules(cim::CIMClient& client,
                                        const std::function<void(const std::string&)>& warn) {
  PolicyRuleList loaded;
  try {
    loaded = LoadPolicyRules(&client);
  } catch (const cim::DamagedInstanceException&) {
    // Nothing of the failed bulk load is used: the rules are enumerated afresh and each is loaded
    // by itself, which costs more requests.
    return summarizeRuleByRule(client, warn);
  }
  std::stable_sort(loaded.begin(), loaded.end(),
                   [](const std::unique_ptr<PolicyRule>& a, const std::unique_ptr<PolicyRule>& b) {
                     // The same key and comparison as in listRulePaths, so the order does not
                     // depend on which way the rules were loaded.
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
    throw Failure(ExitStatus::kAlreadyExists, "rule " + quote(name) +
                                                  " already exists in namespace " +
                                                  client.getNameSpace().toStdString());
  }
}

}  // namespace policyctl
