// LoadPolicyRules: the five enumerations of a namespace's policy objects,
// held by a LoadingHandle that answers each rule's traversals from them, so
// that every rule is built by the code that loads one rule through the
// association operations, without a request.

#include <vela/policy/RuleSet.h>

#include <vela/policy/PropertyReaders.h>

#include <vela/cim/Enumeration.h>

#include "persistence/LoadingHandle.h"
#include "repository/SchemaNames.h"

namespace {

// The properties a load reads of each class besides the keys, which every
// enumerated path carries: asking for these only leaves out of the replies
// what the loaders never read, above all the association's two references,
// which its path holds already (a namespace's associations are most of what
// the enumerations bring).
const char* const kRuleProperties[] = {
    schema::kPolicyRuleName,   schema::kDescription,       schema::kGroupName,
    schema::kConditionListType, schema::kSequencedActions, schema::kEnabled,
    schema::kExecutionStrategy, schema::kPolicyDecisionStrategy, schema::kIndObject};
const char* const kConditionProperties[] = {schema::kPolicyConditionName, schema::kTargetInstance,
                                            schema::kTargetVariable, schema::kTargetValue,
                                            schema::kConditionType};
const char* const kActionProperties[] = {schema::kPolicyActionName, schema::kDoActionLogging};
const char* const kConditionAssociationProperties[] = {schema::kGroupNumber,
                                                       schema::kConditionNegated};
const char* const kActionAssociationProperties[] = {schema::kActionOrder};

// The instances of `className` with the properties `names`, each completed
// with the key properties its path holds and the reply left out (a key is a
// property of the instance: the same value either way).
template <std::size_t N>
std::vector<cim::CIMInstance> enumerate(cim::CIMClient& client, const char* className,
                                        const char* const (&names)[N]) {
  cim::StringArray propertyList;
  for (const char* name : names) propertyList.push_back(cim::String(name));
  cim::CIMInstanceEnumeration found =
      client.enumInstancesE(className, cim::E_DEEP, cim::E_NOT_LOCAL_ONLY,
                            cim::E_EXCLUDE_QUALIFIERS, cim::E_EXCLUDE_CLASS_ORIGIN, &propertyList);
  std::vector<cim::CIMInstance> instances;
  instances.reserve(found.numberOfElements());
  while (found.hasMoreElements()) {
    cim::CIMInstance instance = found.nextElement();
    if (instance.getPath()) {
      for (const cim::CIMProperty& key : instance.getPath().getKeys()) {
        if (!instance.getProperty(key.getName())) instance.setProperty(key);
      }
    }
    instances.push_back(std::move(instance));
  }
  return instances;
}

}  // namespace

PolicyRuleList LoadPolicyRules(cim::CIMClient* client, PolicyRule::MemberLoading loading) {
  PolicyRuleList rules;
  if (!client) return rules;
  const std::vector<cim::CIMInstance> ruleInstances =
      enumerate(*client, schema::kRuleClass, kRuleProperties);
  loading::LoadingHandle snapshot(client->getHandle(), client->getNameSpace());
  for (cim::CIMInstance& member : enumerate(*client, schema::kConditionClass, kConditionProperties)) {
    snapshot.remember(std::move(member), schema::kConditionClass);
  }
  for (cim::CIMInstance& member : enumerate(*client, schema::kActionClass, kActionProperties)) {
    snapshot.remember(std::move(member), schema::kActionClass);
  }
  snapshot.answerTraversals(
      schema::kConditionAssociationClass,
      enumerate(*client, schema::kConditionAssociationClass, kConditionAssociationProperties));
  snapshot.answerTraversals(
      schema::kActionAssociationClass,
      enumerate(*client, schema::kActionAssociationClass, kActionAssociationProperties));
  for (const cim::CIMInstance& rule : ruleInstances) snapshot.remember(rule);

  cim::CIMClient snapshotClient(snapshot, client->getNameSpace());
  rules.reserve(ruleInstances.size());
  for (const cim::CIMInstance& instance : ruleInstances) {
    std::unique_ptr<PolicyRule> rule(new PolicyRule(getCIMStringValue(instance, schema::kGroupName),
                                                    instance.getPath(), &snapshotClient,
                                                    PolicyRule::kTraverseAssociations));
    rule->m_memberLoading = loading;
    rules.push_back(std::move(rule));
  }
  return rules;
}
