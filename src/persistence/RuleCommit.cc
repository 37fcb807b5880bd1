// CommitRuleObject: the one call that turns a rule's staged edits into
// server operations. Order: the delete phase, the create or modify of the
// rule instance, every condition and then every action in name order,
// Update, and the reload of a stored rule.
//
// Deleting the rule instance (DeleteRule, or a rename with the mark) first
// removes the server objects of every member that has any, so no association
// is left referring to a deleted rule. After a rename the remaining members
// are flagged to be created anew under the new instance; that flag survives
// a commit that fails part-way, so the next commit completes the rename.

#include <vela/policy/PolicyRule.h>

#include <memory>

#include "repository/SchemaNames.h"
#include "repository/ServerContract.h"

using cim::CIMValue;
using cim::String;
using contract::hasPath;

bool PolicyRule::CommitRuleObject(cim::CIMClient* client) {
  if (!client) return false;
  bool deletedInstance = false;
  m_recreated = false;

  if (m_needsDelete) {
    const bool hasInstance = m_isStored;
    // A rule that never had an instance and was asked to be deleted ends
    // deleted; renamed with the mark, it is only created under the new name.
    const bool plainDelete = !m_needsCreate || (m_deleteRequested && !hasInstance);
    if (hasInstance && !hasPath(m_rulePath)) return false;
    DeleteMemberObjects(client, plainDelete);
    if (hasInstance) contract::remove(*client, m_rulePath);
    deletedInstance = hasInstance;
    m_isStored = false;
    m_needsDelete = false;
    m_deleteRequested = false;
    if (plainDelete) {
      m_needsCreate = false;
      m_isModified = false;
      return true;
    }
  }

  if (m_needsCreate) {
    cim::CIMInstance instance(schema::kRuleClass);
    instance.setProperty(schema::kCreationClassName, CIMValue(String(schema::kRuleClass)));
    instance.setProperty(schema::kSystemCreationClassName,
                         CIMValue(String(schema::kComputerSystemClass)));
    instance.setProperty(schema::kSystemName, CIMValue(GetSystemName(client)));
    instance.setProperty(schema::kPolicyRuleName, CIMValue(m_name));
    instance.setProperty(schema::kDescription, CIMValue(m_description));
    instance.setProperty(schema::kGroupName, CIMValue(m_groupName));
    instance.setProperty(schema::kConditionListType, CIMValue(m_conditionListType));
    instance.setProperty(schema::kSequencedActions, CIMValue(m_sequencedActions));
    instance.setProperty(schema::kEnabled, CIMValue(m_enabled));
    instance.setProperty(schema::kExecutionStrategy, CIMValue(m_executionStrategy));
    instance.setProperty(schema::kPolicyDecisionStrategy, CIMValue(m_policyDecisionStrategy));
    m_rulePath = contract::create(*client, instance, m_createInDoubt);
    m_needsCreate = false;
    m_isStored = true;
    if (deletedInstance) m_recreated = true;
  } else if (m_isModified) {
    if (!hasPath(m_rulePath)) return false;
    cim::CIMInstance instance = contract::fetch(*client, m_rulePath);
    instance.setProperty(schema::kPolicyRuleName, CIMValue(m_name));
    instance.setProperty(schema::kDescription, CIMValue(m_description));
    instance.setProperty(schema::kConditionListType, CIMValue(m_conditionListType));
    instance.setProperty(schema::kSequencedActions, CIMValue(m_sequencedActions));
    instance.setProperty(schema::kEnabled, CIMValue(m_enabled));
    instance.setProperty(schema::kExecutionStrategy, CIMValue(m_executionStrategy));
    instance.setProperty(schema::kPolicyDecisionStrategy, CIMValue(m_policyDecisionStrategy));
    contract::store(*client, instance);
    m_isModified = false;
    m_isStored = true;
  }

  for (auto& entry : m_conditions) {
    if (!entry.second->CommitConditionObject(this, client)) return false;
  }
  for (auto& entry : m_actions) {
    if (!entry.second->CommitActionObject(this, client)) return false;
  }
  Update();
  if (m_isStored) Refresh(client);
  return true;
}

// A member has objects on the server when it is stored, or when its instance
// was created and its association is still to come.
void PolicyRule::DeleteMemberObjects(cim::CIMClient* client, bool dropAll) {
  for (auto it = m_conditions.begin(); it != m_conditions.end();) {
    PolicyCondition* condition = it->second;
    const bool markedDeleted = condition->m_isDeleted;  // the deletion below clears it
    if (condition->m_isStored || condition->m_relationPending) {
      condition->DeleteConditionObject(client);
      condition->m_isStored = false;
      condition->m_relationPending = false;
    }
    if (dropAll || markedDeleted) {
      it = m_conditions.erase(it);
      delete condition;
    } else {
      condition->m_mustRecreate = true;
      ++it;
    }
  }
  for (auto it = m_actions.begin(); it != m_actions.end();) {
    PolicyAction* action = it->second;
    const bool markedDeleted = action->m_isDeleted;  // the deletion below clears it
    if (action->m_isStored || action->m_relationPending) {
      action->DeleteActionObject(client);
      action->m_isStored = false;
      action->m_relationPending = false;
    }
    if (dropAll || markedDeleted) {
      it = m_actions.erase(it);
      delete action;
    } else {
      action->m_mustRecreate = true;
      ++it;
    }
  }
}
