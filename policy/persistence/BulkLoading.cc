// LoadPolicyRules: the five enumerations of a namespace's policy objects,
// held by a LoadingHandle that answers each rule's traversals from them, so
// that every rule is built by the code that loads one rule through the
// association operations, without a request.

#include <vela/policy/RuleSet.h>

#include <vela/policy/PropertyReaders.h>
#include <vela/policy/SchemaNames.h>

#include <vela/cim/Enumeration.h>

#include "persistence/LoadedProperties.h"
#include "persistence/LoadingHandle.h"

namespace {

// The instances of `className` with the properties `names`, completed with
// the keys their paths hold.
std::vector<cim::CIMInstance> enumerate(cim::CIMClient& client, const char* className,
                                        const cim::StringArray& names) {
  cim::CIMInstanceEnumeration found =
      client.enumInstancesE(className, cim::E_DEEP, cim::E_NOT_LOCAL_ONLY,
                            cim::E_EXCLUDE_QUALIFIERS, cim::E_EXCLUDE_CLASS_ORIGIN, &names);
  std::vector<cim::CIMInstance> instances;
  instances.reserve(found.numberOfElements());
  while (found.hasMoreElements()) {
    instances.push_back(found.nextElement());
    loading::completeWithKeys(instances.back());
  }
  return instances;
}

}  // namespace

PolicyRuleList LoadPolicyRules(cim::CIMClient* client, PolicyRule::MemberLoading loading) {
  PolicyRuleList rules;
  if (!client) return rules;
  const std::vector<cim::CIMInstance> ruleInstances =
      enumerate(*client, schema::kRuleClass, loading::ruleProperties());
  loading::LoadingHandle snapshot(client->getHandle(), client->getNameSpace());
  for (cim::CIMInstance& member :
       enumerate(*client, schema::kConditionClass, loading::conditionProperties())) {
    snapshot.remember(std::move(member), schema::kConditionClass);
  }
  for (cim::CIMInstance& member :
       enumerate(*client, schema::kActionClass, loading::actionProperties())) {
    snapshot.remember(std::move(member), schema::kActionClass);
  }
  snapshot.answerTraversals(schema::kConditionAssociationClass,
                            enumerate(*client, schema::kConditionAssociationClass,
                                      loading::conditionAssociationProperties()));
  snapshot.answerTraversals(
      schema::kActionAssociationClass,
      enumerate(*client, schema::kActionAssociationClass, loading::actionAssociationProperties()));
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
