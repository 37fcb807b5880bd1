// Loading a stored rule: the rule instance's properties, then the members
// found through the association instances whose GroupComponent is the
// rule's path. Every association of both classes in the namespace is fetched
// whole and matched here, unless the rule asks for the load through the
// association operations (TargetedLoading.h).

#include <vela/policy/PolicyRule.h>
#include <vela/policy/PropertyReaders.h>
#include <vela/policy/SchemaNames.h>

#include <vela/cim/Enumeration.h>

#include "persistence/MemberLoading.h"
#include "persistence/TargetedLoading.h"
#include "contract/ServerContract.h"

using contract::hasPath;

// Starts as a new rule of the group, so that a Refresh that loads nothing
// (null client or path) leaves defined values. The in-memory constructor has
// completed when Refresh runs, so if it throws the destructor releases what
// the partial load built.
PolicyRule::PolicyRule(const cim::String& groupName, const cim::CIMObjectPath& path,
                       cim::CIMClient* client)
    : PolicyRule(groupName) {
  m_rulePath = path;
  Refresh(client);
}

void PolicyRule::Refresh(cim::CIMClient* client) {
  if (!client || !hasPath(m_rulePath)) return;
  cim::CIMInstance instance = contract::fetch(*client, m_rulePath);
  m_name = getCIMStringValue(instance, schema::kPolicyRuleName);
  m_description = getCIMStringValue(instance, schema::kDescription);
  m_conditionListType = getCIMUInt16Value(instance, schema::kConditionListType);
  m_executionStrategy = getCIMUInt16Value(instance, schema::kExecutionStrategy);
  m_sequencedActions = getCIMUInt16Value(instance, schema::kSequencedActions);
  m_policyDecisionStrategy = getCIMUInt16Value(instance, schema::kPolicyDecisionStrategy);
  m_enabled = getCIMUInt16Value(instance, schema::kEnabled);
  m_indObject = getCIMStringValue(instance, schema::kIndObject);
  EnumCondition(client);
  EnumAction(client);
  m_needsCreate = false;
  m_isModified = false;
  m_needsDelete = false;
  m_isStored = true;
  m_deleteRequested = false;
}

namespace {

template <class Map>
void destroyAll(Map& map) {
  for (auto& entry : map) delete entry.second;
  map.clear();
}

// Calls `add` for every association of `associationClass` whose
// GroupComponent equals `rulePath`, in enumeration order.
template <class AddFrom>
void forEachAssociationOf(const cim::CIMObjectPath& rulePath, const char* associationClass,
                          cim::CIMClient& client, AddFrom add) {
  cim::CIMObjectPathEnumeration names = client.enumInstanceNamesE(associationClass);
  while (names.hasMoreElements()) {
    cim::CIMObjectPath path = names.nextElement();
    cim::CIMInstance association = contract::fetch(client, path);
    if (!rulePath.equals(getCIMObjectPathValue(association, schema::kGroupComponent))) continue;
    add(association, path);
  }
}

}  // namespace

bool PolicyRule::EnumCondition(cim::CIMClient* client) {
  if (!client || !hasPath(m_rulePath)) return false;
  destroyAll(m_conditions);
  if (loading::traverseMembers(*this, *client, loading::Members::kConditions)) return true;
  forEachAssociationOf(m_rulePath, schema::kConditionAssociationClass, *client,
                       [&](const cim::CIMInstance& association, const cim::CIMObjectPath& path) {
                         loading::addConditionFrom(association, path, *this, client);
                       });
  return true;
}

bool PolicyRule::EnumAction(cim::CIMClient* client) {
  if (!client || !hasPath(m_rulePath)) return false;
  destroyAll(m_actions);
  if (loading::traverseMembers(*this, *client, loading::Members::kActions)) return true;
  forEachAssociationOf(m_rulePath, schema::kActionAssociationClass, *client,
                       [&](const cim::CIMInstance& association, const cim::CIMObjectPath& path) {
                         loading::addActionFrom(association, path, *this, client);
                       });
  return true;
}
