// CommitRuleObject: the one call that turns a rule's staged edits into
// server operations. Order: the delete of a rule deleted for good, the
// create or modify of the rule instance, every condition and then every
// action in name order, the removal of an instance a rename replaced,
// Update, and the reload of a stored rule.
//
// Nothing a user stored is removed before what replaces it stands: a
// rename creates the new instance and every member under it first, and
// removes the old instance's objects last, found on the server (so members
// memory does not hold go too). A commit cut off at any request leaves no
// fewer members on the server than before, and committing again completes
// it: the retired instance is remembered until its objects are gone.
//
// On a store with transactions the whole commit is one (see
// CommitRuleObject's contract): a process that ends during it leaves the
// store as it was, and one fsync makes all of it durable.

#include <vela/policy/PolicyRule.h>
#include <vela/policy/SchemaNames.h>

#include <memory>
#include <set>

#include "persistence/MemberLoading.h"
#include "persistence/RuleObjects.h"
#include "contract/ServerContract.h"

using cim::CIMValue;
using cim::String;
using contract::hasPath;

namespace {

cim::CIMInstance ruleInstance(PolicyRule& rule, cim::CIMClient* client) {
  cim::CIMInstance instance(schema::kRuleClass);
  instance.setProperty(schema::kCreationClassName, CIMValue(String(schema::kRuleClass)));
  instance.setProperty(schema::kSystemCreationClassName,
                       CIMValue(String(schema::kComputerSystemClass)));
  instance.setProperty(schema::kSystemName, CIMValue(rule.GetSystemName(client)));
  instance.setProperty(schema::kPolicyRuleName, CIMValue(rule.m_name));
  instance.setProperty(schema::kDescription, CIMValue(rule.m_description));
  instance.setProperty(schema::kGroupName, CIMValue(rule.m_groupName));
  instance.setProperty(schema::kConditionListType, CIMValue(rule.m_conditionListType));
  instance.setProperty(schema::kSequencedActions, CIMValue(rule.m_sequencedActions));
  instance.setProperty(schema::kEnabled, CIMValue(rule.m_enabled));
  instance.setProperty(schema::kExecutionStrategy, CIMValue(rule.m_executionStrategy));
  instance.setProperty(schema::kPolicyDecisionStrategy, CIMValue(rule.m_policyDecisionStrategy));
  return instance;
}

template <class Map>
void destroyAll(Map& map) {
  for (auto& entry : map) delete entry.second;
  map.clear();
}

}  // namespace

bool PolicyRule::HasMemberWork() const {
  // A lambda of a member function shares the rule's access to its members.
  auto hasWork = [](const auto& m) {
    return m.m_isNew || m.m_isModified || m.m_isDeleted || m.m_relationModified ||
           m.m_relationPending || m.m_mustRecreate;
  };
  for (const auto& entry : m_conditions) {
    if (hasWork(*entry.second)) return true;
  }
  for (const auto& entry : m_actions) {
    if (hasWork(*entry.second)) return true;
  }
  return false;
}

bool PolicyRule::CommitRuleObject(cim::CIMClient* client) {
  if (!client) return false;
  // Over CIM-XML each request stands alone; inside the caller's transaction
  // (an editing command of policyctl) the commit is part of the caller's
  // unit, which the caller commits.
  if (!client->supportsTransactions() || client->inTransaction()) return CommitStaged(client);

  // What the rule must hold again should the store keep nothing.
  PolicyRule before(m_groupName);
  before.CopyStateOf(*this);
  cim::CIMTransaction transaction = client->beginTransaction();
  bool done;
  try {
    done = CommitStaged(client);
  } catch (...) {
    // The requests made before the throw stay made, as the rule's flags say
    // (and as they would over CIM-XML), so that committing again completes
    // the work. The exception that stopped the commit is the one reported.
    try {
      transaction.commit();
    } catch (...) {
      CopyStateOf(before);
    }
    throw;
  }
  try {
    transaction.commit();
  } catch (...) {
    CopyStateOf(before);
    throw;
  }
  return done;
}

void PolicyRule::CopyStateOf(const PolicyRule& other) {
  destroyAll(m_conditions);
  destroyAll(m_actions);
  for (const auto& entry : other.m_conditions) {
    m_conditions[entry.first] = new PolicyCondition(*entry.second);
  }
  for (const auto& entry : other.m_actions) {
    m_actions[entry.first] = new PolicyAction(*entry.second);
  }
  m_rulePath = other.m_rulePath;
  m_groupName = other.m_groupName;
  m_name = other.m_name;
  m_description = other.m_description;
  m_conditionListType = other.m_conditionListType;
  m_enabled = other.m_enabled;
  m_executionStrategy = other.m_executionStrategy;
  m_policyDecisionStrategy = other.m_policyDecisionStrategy;
  m_sequencedActions = other.m_sequencedActions;
  m_indObject = other.m_indObject;
  m_needsCreate = other.m_needsCreate;
  m_isModified = other.m_isModified;
  m_needsDelete = other.m_needsDelete;
  m_isStored = other.m_isStored;
  m_recreated = other.m_recreated;
  m_memberLoading = other.m_memberLoading;
  m_deleteRequested = other.m_deleteRequested;
  m_createInDoubt = other.m_createInDoubt;
  m_retiredPath = other.m_retiredPath;
  m_retiredName = other.m_retiredName;
  m_retiredAssociations = other.m_retiredAssociations;
  m_retiredMembers = other.m_retiredMembers;
}

bool PolicyRule::CommitStaged(cim::CIMClient* client) {
  bool replacedInstance = false;
  m_recreated = false;

  if (m_needsDelete) {
    const bool hasInstance = m_isStored;
    // A rule that never had an instance and was asked to be deleted ends
    // deleted; renamed with the mark, it is only created under the new name.
    const bool plainDelete = !m_needsCreate || (m_deleteRequested && !hasInstance);
    if (hasInstance && !hasPath(m_rulePath)) return false;
    if (plainDelete) {
      RemoveForGood(client);
      return true;
    }
    if (hasInstance) RetireInstance();
    replacedInstance = hasInstance;
    m_isStored = false;
    m_needsDelete = false;
    m_deleteRequested = false;
  }

  if (m_needsCreate) {
    m_rulePath = contract::create(*client, ruleInstance(*this, client), m_createInDoubt);
    m_needsCreate = false;
    m_isStored = true;
    if (replacedInstance) m_recreated = true;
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

  // A rule deleted for good (no instance, none to be made) has no instance
  // to hang members on.
  if (!m_isStored && !m_needsCreate) return !HasMemberWork();

  for (auto& entry : m_conditions) {
    if (!entry.second->CommitConditionObject(this, client)) return false;
  }
  for (auto& entry : m_actions) {
    if (!entry.second->CommitActionObject(this, client)) return false;
  }
  if (!RemoveRetired(client)) return false;
  Update();
  if (m_isStored) Refresh(client);
  return true;
}

void PolicyRule::RetireInstance() {
  if (!m_retiredPath) {
    m_retiredPath = m_rulePath;
    m_retiredName = m_name;
  }
  // Generic over the two maps; a lambda of a member function shares the
  // rule's access to its members' private flags.
  auto retire = [this](auto& members, auto instancePath) {
    for (auto it = members.begin(); it != members.end();) {
      auto* member = it->second;
      if (hasPath(member->m_relationPath)) m_retiredAssociations.push_back(member->m_relationPath);
      if (hasPath(member->*instancePath)) m_retiredMembers.push_back(member->*instancePath);
      if (member->m_isDeleted) {
        it = members.erase(it);
        delete member;
        continue;
      }
      member->m_isStored = false;
      member->m_relationPending = false;
      member->m_mustRecreate = true;
      ++it;
    }
  };
  retire(m_conditions, &PolicyCondition::m_conditionPath);
  retire(m_actions, &PolicyAction::m_actionPath);
}

// Members the old instance has on the server that memory never held (added
// by another front end since the load) move to the new instance before the
// old objects go, as the loader would have loaded them; a name memory holds
// keeps memory's member.
bool PolicyRule::RemoveRetired(cim::CIMClient* client) {
  if (!m_retiredPath) return true;
  const persistence::RuleObjects old = persistence::findRuleObjects(
      *client, m_retiredPath, m_retiredName, {m_retiredAssociations, m_retiredMembers});
  auto unknown = [this](const cim::CIMObjectPath& link) {
    for (const cim::CIMObjectPath& known : m_retiredAssociations) {
      if (known.equals(link)) return false;
    }
    m_retiredAssociations.push_back(link);
    return true;
  };
  std::set<const void*> held;
  for (const auto& entry : m_conditions) held.insert(entry.second);
  for (const auto& entry : m_actions) held.insert(entry.second);
  for (const cim::CIMObjectPath& link : old.conditionAssociations) {
    if (!unknown(link)) continue;
    loading::addConditionFrom(contract::fetch(*client, link), cim::CIMObjectPath(cim::CIMNULL),
                              *this, client);
  }
  for (const cim::CIMObjectPath& link : old.actionAssociations) {
    if (!unknown(link)) continue;
    loading::addActionFrom(contract::fetch(*client, link), cim::CIMObjectPath(cim::CIMNULL), *this,
                           client);
  }
  for (auto& entry : m_conditions) {
    if (held.count(entry.second)) continue;
    entry.second->m_mustRecreate = true;
    if (!entry.second->CommitConditionObject(this, client)) return false;
  }
  for (auto& entry : m_actions) {
    if (held.count(entry.second)) continue;
    entry.second->m_mustRecreate = true;
    if (!entry.second->CommitActionObject(this, client)) return false;
  }
  persistence::removeRuleObjects(*client, old);
  m_retiredPath.setNull();
  m_retiredName = String();
  m_retiredAssociations.clear();
  m_retiredMembers.clear();
  return true;
}

void PolicyRule::RemoveForGood(cim::CIMClient* client) {
  // A create that may have made the instance without an answer is settled
  // first: it either adopts what that attempt made or makes it now, so that
  // what the server holds is found and removed.
  if (!m_isStored && m_createInDoubt) {
    m_rulePath = contract::create(*client, ruleInstance(*this, client), m_createInDoubt);
    m_isStored = true;
  }
  persistence::KnownObjects known;
  auto know = [&known](const auto& members, auto instancePath) {
    for (const auto& entry : members) {
      if (hasPath(entry.second->m_relationPath)) {
        known.associations.push_back(entry.second->m_relationPath);
      }
      if (hasPath(entry.second->*instancePath))
        known.members.push_back(entry.second->*instancePath);
    }
  };
  know(m_conditions, &PolicyCondition::m_conditionPath);
  know(m_actions, &PolicyAction::m_actionPath);
  if (m_isStored) {
    persistence::removeRuleObjects(
        *client, persistence::findRuleObjects(*client, m_rulePath, m_name, known));
  }
  if (m_retiredPath) {
    persistence::removeRuleObjects(
        *client, persistence::findRuleObjects(*client, m_retiredPath, m_retiredName,
                                              {m_retiredAssociations, m_retiredMembers}));
    m_retiredPath.setNull();
  }
  destroyAll(m_conditions);
  destroyAll(m_actions);
  m_isStored = false;
  m_needsDelete = false;
  m_deleteRequested = false;
  m_needsCreate = false;
  m_isModified = false;
}
