/*
 * Loads a rule's members by asking the server for what is linked to the rule instead of reading
 * every association. Refresh reaches traverseMembers once for conditions and once for actions,
 * through EnumCondition and EnumAction, which empty their map first. The associations decide which
 * members are added; the member instances fetched alongside only spare the member constructors a
 * request each. A false return tells the caller to enumerate instead.
 */
#include "persistence/TargetedLoading.h"

#include <vela/policy/PolicyRule.h>
#include <vela/policy/PropertyReaders.h>
#include <vela/policy/SchemaNames.h>

#include <vela/cim/Exception.h>

#include "persistence/LoadedProperties.h"
#include "persistence/LoadingHandle.h"
#include "persistence/MemberLoading.h"

PolicyRule::PolicyRule(const cim::String& groupName, const cim::CIMObjectPath& path,
                       cim::CIMClient* client, MemberLoading loading)
    : PolicyRule(groupName) {
  m_rulePath = path;
  // Must be set before Refresh, which leads to traverseMembers reading it.
  m_memberLoading = loading;
  Refresh(client);
}

namespace loading {

bool traverseMembers(PolicyRule& rule, cim::CIMClient& client, Members members) {
  if (rule.m_memberLoading != PolicyRule::kTraverseAssociations) return false;
  const bool conditions = members == Members::kConditions;
  const char* associationClass =
      conditions ? schema::kConditionAssociationClass : schema::kActionAssociationClass;
  const char* memberClass = conditions ? schema::kConditionClass : schema::kActionClass;
  const cim::StringArray& associationProperties =
      conditions ? conditionAssociationProperties() : actionAssociationProperties();
  const cim::StringArray& memberProperties =
      conditions ? conditionProperties() : actionProperties();
  // Over a bulk load's snapshot, which holds every member already, the
  // members are fetched from it, and Associators would only copy them.
  LoadingHandle* snapshot = dynamic_cast<LoadingHandle*>(&client.getHandle());
  const bool overSnapshot = snapshot && snapshot->answersTraversals();
  cim::CIMInstanceEnumeration associations;
  cim::CIMInstanceEnumeration found;
  // Both requests finish before any member is added, so a fallback to enumeration starts from an
  // empty map.
  try {
    associations = client.referencesE(rule.m_rulePath, associationClass, schema::kGroupComponent,
                                      cim::E_EXCLUDE_QUALIFIERS, cim::E_EXCLUDE_CLASS_ORIGIN,
                                      &associationProperties);
    if (!overSnapshot) {
      found = client.associatorsE(rule.m_rulePath, associationClass, memberClass,
                                  schema::kGroupComponent, schema::kPartComponent,
                                  cim::E_EXCLUDE_QUALIFIERS, cim::E_EXCLUDE_CLASS_ORIGIN,
                                  &memberProperties);
    }
  } catch (const cim::CIMException& e) {
    if (e.getErrNo() != cim::CIM_ERR_NOT_SUPPORTED) throw;
    // The switch stays with the rule: if the conditions call lands here, the actions call returns
    // false at the first check, without a request. Other errors propagate.
    rule.m_memberLoading = PolicyRule::kEnumerateAssociations;
    return false;
  }
  // The members' loading constructors fetch what Associators returned from
  // here; any other (one that is gone, one the server did not reach) from
  // the server.
  LoadingHandle prefetched(client.getHandle(), client.getNameSpace());
  while (found.hasMoreElements()) {
    cim::CIMInstance member = found.nextElement();
    completeWithKeys(member);
    prefetched.remember(std::move(member));
  }
  // Declared after prefetched, so the handle outlives the client that may use it.
  cim::CIMClient memberClient(overSnapshot ? client.getHandle() : prefetched,
                              client.getNameSpace());
  while (associations.hasMoreElements()) {
    cim::CIMInstance association = associations.nextElement();
    completeWithKeys(association);
    // The same GroupComponent test as in the enumerating loader, so both ways of loading accept
    // the same associations.
    if (!rule.m_rulePath.equals(getCIMObjectPathValue(association, schema::kGroupComponent))) {
      continue;
    }
    cim::CIMObjectPath relationPath = association.getPath();
    // References answers with paths that may name a host, unlike the names enumInstanceNames
    // gives. Without it the path has the same local form whichever way the rule was loaded, which
    // matters when RemoveRetired compares remembered associations with listed ones.
    relationPath.setHost(cim::String());
    if (conditions) {
      addConditionFrom(association, relationPath, rule, &memberClient);
    } else {
      addActionFrom(association, relationPath, rule, &memberClient);
    }
  }
  return true;
}

}  // namespace loading
