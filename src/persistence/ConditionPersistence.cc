// The server operations of a condition: its instance, its association to the
// rule's instance, and the commit that chooses among them by the flags.
// Every flag and path is written only after the server call it acknowledges
// has returned, so an exception leaves the condition as it was before it.

#include <vela/policy/PolicyCondition.h>
#include <vela/policy/PolicyRule.h>
#include <vela/policy/PropertyReaders.h>

#include "repository/SchemaNames.h"
#include "repository/ServerContract.h"

using cim::CIMValue;
using cim::String;
using contract::hasPath;

// Loads a condition the server already holds. An exception from the fetch in Refresh leaves the
// constructor, so no object results. With a null client or an empty path Refresh returns without
// reading, and the initial values stand: kNoConditionType, group 0, not negated.
PolicyCondition::PolicyCondition(const cim::CIMObjectPath& path, cim::CIMClient* client)
    : m_conditionPath(path),
      m_negated(false),
      m_groupNumber(0),
      m_conditionType(kNoConditionType),
      m_isNew(false),
      m_isModified(false),
      m_isDeleted(false),
      m_relationModified(false),
      m_isStored(true) {
  Refresh(client);
  m_isNew = false;
  m_relationModified = false;
  m_isDeleted = false;
}

// Replaces the local values with the server's, dropping unsaved edits of the instance. The group
// number and the negation are properties of the association, so they and m_relationModified are
// left alone.
void PolicyCondition::Refresh(cim::CIMClient* client) {
  if (!client || !hasPath(m_conditionPath)) return;
  cim::CIMInstance instance = contract::fetch(*client, m_conditionPath);
  m_name = getCIMStringValue(instance, schema::kPolicyConditionName);
  m_targetInstance = getCIMStringValue(instance, schema::kTargetInstance);
  m_targetVariable = getCIMStringValue(instance, schema::kTargetVariable);
  m_targetValue = getCIMStringValue(instance, schema::kTargetValue);
  m_conditionType = getCIMUInt16Value(instance, schema::kConditionType);
  m_isModified = false;
  m_isNew = false;
  m_isDeleted = false;
  m_isStored = true;
}

// Creates the instance alone and marks its association as pending. That mark lets a commit whose
// CreateRelation failed be repeated: the next one finds m_isNew false and m_relationPending true,
// and creates only the association.
bool PolicyCondition::CreateConditionObject(PolicyRule* rule, cim::CIMClient* client) {
  if (!client || !rule) return false;
  cim::CIMInstance instance(schema::kConditionClass);
  instance.setProperty(schema::kSystemCreationClassName,
                       CIMValue(String(schema::kComputerSystemClass)));
  instance.setProperty(schema::kSystemName, CIMValue(rule->GetSystemName(client)));
  instance.setProperty(schema::kPolicyRuleCreationClassName, CIMValue(String(schema::kRuleClass)));
  instance.setProperty(schema::kPolicyRuleName, CIMValue(rule->m_name));
  instance.setProperty(schema::kCreationClassName, CIMValue(String(schema::kConditionClass)));
  instance.setProperty(schema::kPolicyConditionName, CIMValue(m_name));
  instance.setProperty(schema::kTargetInstance, CIMValue(m_targetInstance));
  instance.setProperty(schema::kTargetVariable, CIMValue(m_targetVariable));
  instance.setProperty(schema::kTargetValue, CIMValue(m_targetValue));
  instance.setProperty(schema::kConditionType, CIMValue(m_conditionType));
  m_conditionPath = contract::createMember(*client, instance, m_instanceCreateInDoubt,
      schema::kConditionAssociationClass, schema::kPartComponent);
  m_isModified = false;
  m_isNew = false;
  m_isDeleted = false;
  m_relationPending = true;
  return true;
}

// Writes four properties over a freshly fetched instance, so that those this class does not hold
// go back as the server gave them. The name is not among the four.
bool PolicyCondition::ModifyConditionObject(cim::CIMClient* client) {
  if (!client || !hasPath(m_conditionPath)) return false;
  cim::CIMInstance instance = contract::fetch(*client, m_conditionPath);
  instance.setProperty(schema::kTargetInstance, CIMValue(m_targetInstance));
  instance.setProperty(schema::kTargetVariable, CIMValue(m_targetVariable));
  instance.setProperty(schema::kTargetValue, CIMValue(m_targetValue));
  instance.setProperty(schema::kConditionType, CIMValue(m_conditionType));
  contract::store(*client, instance);
  m_isModified = false;
  m_isNew = false;
  return true;
}

// Removes the association before the instance, so that a failure between the two calls does not
// leave an association referring to a missing instance.
bool PolicyCondition::DeleteConditionObject(cim::CIMClient* client) {
  if (!client) return false;
  if (hasPath(m_relationPath)) {
    contract::remove(*client, m_relationPath);
  } else if (hasPath(m_conditionPath)) {
    // Built by a result handler, or its association's create went without
    // an answer: the association is found by the reference to this member.
    contract::removeReferencing(*client, schema::kConditionAssociationClass, schema::kPartComponent, m_conditionPath);
  }
  if (!hasPath(m_conditionPath)) return false;
  contract::remove(*client, m_conditionPath);
  m_isNew = false;
  m_isModified = false;
  m_isDeleted = false;
  return true;
}

namespace {

// CreateRelation passes in an empty instance and UpdateRelation a fetched one. Both get the same
// four properties, and the fetched one keeps whatever else it holds.
cim::CIMInstance conditionAssociation(const PolicyRule& rule, const PolicyCondition& condition,
                                      cim::CIMInstance association) {
  association.setProperty(schema::kGroupComponent, CIMValue(rule.m_rulePath));
  association.setProperty(schema::kPartComponent, CIMValue(condition.m_conditionPath));
  association.setProperty(schema::kGroupNumber, CIMValue(condition.m_groupNumber));
  association.setProperty(schema::kConditionNegated, CIMValue(condition.m_negated));
  return association;
}

}  // namespace

// Both ends need a path, so CreateConditionObject has to come first for a new condition. A false
// return sends nothing and leaves m_relationPending as it was.
bool PolicyCondition::CreateRelation(PolicyRule* rule, cim::CIMClient* client) {
  if (!client || !rule || !hasPath(rule->m_rulePath) || !hasPath(m_conditionPath)) return false;
  m_relationPath = contract::create(
      *client, conditionAssociation(*rule, *this, cim::CIMInstance(schema::kConditionAssociationClass)),
      m_relationCreateInDoubt);
  m_relationModified = false;
  m_relationPending = false;
  return true;
}

// Needs the association's own path. Without it the result is false, m_relationModified stays set
// and CommitConditionObject returns false too.
bool PolicyCondition::UpdateRelation(PolicyRule* rule, cim::CIMClient* client) {
  if (!client || !rule || !hasPath(rule->m_rulePath) || !hasPath(m_relationPath)) return false;
  contract::store(*client,
                  conditionAssociation(*rule, *this, contract::fetch(*client, m_relationPath)));
  m_relationModified = false;
  return true;
}

// Chooses the requests by the flags, in the order deletion, pending association, creation, edits.
// A new condition in group 2 takes two creates, which carry all its current values, and returns
// there; a later commit with only m_relationModified set runs just UpdateRelation.
bool PolicyCondition::CommitConditionObject(PolicyRule* rule, cim::CIMClient* client) {
  if (!client || !rule) return false;

  if (m_isDeleted) {
    // A condition with nothing on the server (never created) needs no request.
    if (hasPath(m_conditionPath) || hasPath(m_relationPath)) {
      if (!DeleteConditionObject(client)) return false;
    }
    m_isDeleted = false;
    m_isStored = false;
    m_relationPending = false;
    m_mustRecreate = false;
    if (!rule->m_recreated) {
      // What was edited after the mark went with the deleted instance.
      m_isModified = false;
      m_relationModified = false;
      return true;
    }
  }

  if (m_relationPending && !m_isNew) {
    // The instance was created by an earlier commit whose association
    // creation failed: complete it, without a second instance.
    if (!CreateRelation(rule, client)) return false;
    // There is no return here, because instance edits made since that earlier commit still go out
    // below. The association was just created from current values, and CreateRelation cleared
    // m_relationModified.
    m_isStored = true;
    m_mustRecreate = false;
  } else if (m_isNew || rule->m_recreated || m_mustRecreate) {
    if (!CreateConditionObject(rule, client)) return false;
    if (!CreateRelation(rule, client)) return false;
    m_isNew = false;
    m_isStored = true;
    m_mustRecreate = false;
    return true;
  }

  if (m_isModified) {
    if (!ModifyConditionObject(client)) return false;
    m_isModified = false;
    m_isStored = true;
  }
  // Deletion clears m_isStored, which keeps an association update from being sent for a condition
  // the server no longer holds.
  if (m_relationModified && m_isStored) {
    if (!UpdateRelation(rule, client)) return false;
    m_relationModified = false;
  }
  return true;
}
