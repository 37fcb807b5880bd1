// The in-memory half of PolicyRule: construction, destruction, the rule's own
// setters, the insertion of ready-made members and Update.

#include <vela/policy/PolicyRule.h>

PolicyRule::PolicyRule(const cim::String& groupName)
    : m_groupName(groupName),
      m_conditionListType(0),
      m_enabled(0),
      m_executionStrategy(0),
      m_policyDecisionStrategy(0),
      m_sequencedActions(0),
      m_needsCreate(true),
      m_isModified(false),
      m_needsDelete(false),
      m_isStored(false),
      m_recreated(false) {}

PolicyRule::PolicyRule(const char* groupName) : PolicyRule(cim::String(groupName)) {}

// Actions first, then conditions, whatever their flags; nothing reaches the
// server, so staged edits are lost.
PolicyRule::~PolicyRule() {
  for (auto& entry : m_actions) delete entry.second;
  m_actions.clear();
  for (auto& entry : m_conditions) delete entry.second;
  m_conditions.clear();
}

namespace {

void setSetting(unsigned short& field, unsigned short value, bool& modified) {
  if (field == value) return;
  field = value;
  modified = true;
}

}  // namespace

void PolicyRule::SetConditionListType(unsigned short value) {
  setSetting(m_conditionListType, value, m_isModified);
}

void PolicyRule::SetEnabled(unsigned short value) { setSetting(m_enabled, value, m_isModified); }

void PolicyRule::SetExecutionStrategy(unsigned short value) {
  setSetting(m_executionStrategy, value, m_isModified);
}

void PolicyRule::SetPolicyDecisionStrategy(unsigned short value) {
  setSetting(m_policyDecisionStrategy, value, m_isModified);
}

void PolicyRule::SetSequencedActions(unsigned short value) {
  setSetting(m_sequencedActions, value, m_isModified);
}

void PolicyRule::SetComments(const cim::String& description) {
  if (description.equals(m_description)) return;
  m_description = description;
  m_isModified = true;
}

// The name identifies the rule instance, so a marked rename replaces the
// instance (delete, then create). Unmarked, the field alone changes and
// reaches the server with the next modify. m_isModified is never touched.
void PolicyRule::SetRealName(const cim::String& name, bool mark) {
  if (name.equals(m_name)) return;
  m_name = name;
  if (mark) {
    m_needsDelete = true;
    m_needsCreate = true;
  }
}

// Plain concatenation, group name first, no separator: group "web" and name
// "load" give "webload".
void PolicyRule::SetName(const cim::String& name, bool mark) {
  SetRealName(m_groupName + name, mark);
}

// Members are left alone: the commit removes them with the rule instance.
void PolicyRule::DeleteRule() {
  m_needsDelete = true;
  m_deleteRequested = true;
}

// The key is the member's name now; a later rename does not re-key it. A
// null pointer names no member and is refused.
bool PolicyRule::AddCondition(PolicyCondition* condition) {
  if (!condition) return false;
  m_conditions.try_emplace(condition->m_name, condition);
  return true;
}

bool PolicyRule::AddAction(PolicyAction* action) {
  if (!action) return false;
  m_actions.try_emplace(action->m_name, action);
  return true;
}

namespace {

// Destroys and removes every member that is not stored, finding the next
// entry before erasing the current one.
template <class Map>
void dropUnstored(Map& members) {
  for (auto it = members.begin(); it != members.end();) {
    if (it->second->m_isStored) {
      ++it;
      continue;
    }
    delete it->second;
    it = members.erase(it);
  }
}

}  // namespace

void PolicyRule::Update() {
  dropUnstored(m_conditions);
  dropUnstored(m_actions);
}
