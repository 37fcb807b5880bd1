// The server operations of an action: its instance, its association to the
// rule's instance, and the commit that chooses among them by the flags.
// Every flag and path is written only after the server call it acknowledges
// has returned, so an exception leaves the action as it was before it.

#include <vela/policy/PolicyAction.h>
#include <vela/policy/PolicyRule.h>
#include <vela/policy/PropertyReaders.h>

#include "repository/SchemaNames.h"
#include "repository/ServerContract.h"

using cim::CIMValue;
using cim::String;
using contract::hasPath;

PolicyAction::PolicyAction(const cim::CIMObjectPath& path, cim::CIMClient* client)
    : m_actionPath(path),
      m_actionOrder(0),
      m_doLog(false),
      m_isNew(false),
      m_isModified(false),
      m_isDeleted(false),
      m_relationModified(false),
      m_isStored(true) {
  Refresh(client);
  m_isNew = false;
  m_isModified = false;
  m_relationModified = false;
  m_isDeleted = false;
  m_isStored = true;
}

void PolicyAction::Refresh(cim::CIMClient* client) {
  if (!client || !hasPath(m_actionPath)) return;
  cim::CIMInstance instance = contract::fetch(*client, m_actionPath);
  String name = getCIMStringValue(instance, schema::kPolicyActionName);
  cim::Bool doLog = getCIMBoolValue(instance, schema::kDoActionLogging);
  m_name = name;
  m_doLog = doLog;
  m_isModified = false;
  m_isNew = false;
  m_isDeleted = false;
  m_isStored = true;
}

bool PolicyAction::CreateActionObject(PolicyRule* rule, cim::CIMClient* client) {
  if (!client || !rule) return false;
  cim::CIMInstance instance(schema::kActionClass);
  instance.setProperty(schema::kSystemCreationClassName,
                       CIMValue(String(schema::kComputerSystemClass)));
  instance.setProperty(schema::kSystemName, CIMValue(rule->GetSystemName(client)));
  instance.setProperty(schema::kPolicyRuleCreationClassName, CIMValue(String(schema::kRuleClass)));
  instance.setProperty(schema::kPolicyRuleName, CIMValue(rule->m_name));
  instance.setProperty(schema::kCreationClassName, CIMValue(String(schema::kActionClass)));
  instance.setProperty(schema::kPolicyActionName, CIMValue(m_name));
  instance.setProperty(schema::kDoActionLogging, CIMValue(m_doLog));
  m_actionPath = contract::createMember(*client, instance, m_instanceCreateInDoubt,
      schema::kActionAssociationClass, schema::kPartComponent);
  m_isModified = false;
  m_isNew = false;
  m_isDeleted = false;
  m_relationPending = true;
  return true;
}

bool PolicyAction::ModifyActionObject(cim::CIMClient* client) {
  if (!client || !hasPath(m_actionPath)) return false;
  cim::CIMInstance instance = contract::fetch(*client, m_actionPath);
  instance.setProperty(schema::kDoActionLogging, CIMValue(m_doLog));
  contract::store(*client, instance);
  m_isModified = false;
  m_isNew = false;
  return true;
}

bool PolicyAction::DeleteActionObject(cim::CIMClient* client) {
  if (!client) return false;
  if (hasPath(m_relationPath)) {
    contract::remove(*client, m_relationPath);
  } else if (hasPath(m_actionPath)) {
    // Built by a result handler, or its association's create went without
    // an answer: the association is found by the reference to this member.
    contract::removeReferencing(*client, schema::kActionAssociationClass, schema::kPartComponent, m_actionPath);
  }
  if (!hasPath(m_actionPath)) return false;
  contract::remove(*client, m_actionPath);
  m_isNew = false;
  m_isDeleted = false;
  return true;
}

namespace {

cim::CIMInstance actionAssociation(const PolicyRule& rule, const PolicyAction& action,
                                   cim::CIMInstance association) {
  association.setProperty(schema::kGroupComponent, CIMValue(rule.m_rulePath));
  association.setProperty(schema::kPartComponent, CIMValue(action.m_actionPath));
  association.setProperty(schema::kActionOrder, CIMValue(action.m_actionOrder));
  return association;
}

}  // namespace

bool PolicyAction::CreateRelation(PolicyRule* rule, cim::CIMClient* client) {
  if (!client || !rule || !hasPath(rule->m_rulePath) || !hasPath(m_actionPath)) return false;
  m_relationPath = contract::create(
      *client, actionAssociation(*rule, *this, cim::CIMInstance(schema::kActionAssociationClass)),
      m_relationCreateInDoubt);
  m_relationModified = false;
  m_relationPending = false;
  return true;
}

bool PolicyAction::UpdateRelation(PolicyRule* rule, cim::CIMClient* client) {
  if (!client || !rule || !hasPath(rule->m_rulePath) || !hasPath(m_relationPath)) return false;
  contract::store(*client, actionAssociation(*rule, *this, contract::fetch(*client, m_relationPath)));
  m_relationModified = false;
  return true;
}

bool PolicyAction::CommitActionObject(PolicyRule* rule, cim::CIMClient* client) {
  if (!client || !rule) return false;

  if (m_isDeleted && !rule->m_recreated) {
    // An action with nothing on the server (never created) needs no request.
    if (hasPath(m_actionPath) || hasPath(m_relationPath)) {
      if (!DeleteActionObject(client)) return false;
    }
    m_isDeleted = false;
    m_isStored = false;
    m_relationPending = false;
    m_mustRecreate = false;
    // What was edited after the mark went with the deleted instance.
    m_isModified = false;
    m_relationModified = false;
    return true;
  }

  if (m_relationPending && !m_isNew) {
    // The instance was created by an earlier commit whose association
    // creation failed: complete it, without a second instance.
    if (!CreateRelation(rule, client)) return false;
    m_isStored = true;
    m_mustRecreate = false;
  } else if (m_isNew || rule->m_recreated || m_mustRecreate) {
    if (!CreateActionObject(rule, client)) return false;
    if (!CreateRelation(rule, client)) return false;
    m_isNew = false;
    m_isStored = true;
    m_mustRecreate = false;
    return true;
  }

  if (m_isModified) {
    if (!ModifyActionObject(client)) return false;
    m_isStored = true;
    m_isModified = false;
  }
  if (m_relationModified && m_isStored) {
    if (!UpdateRelation(rule, client)) return false;
    m_relationModified = false;
  }
  return true;
}
