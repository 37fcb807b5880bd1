// The in-memory half of PolicyAction: construction and the setters that stage
// edits. Only a changed value raises a flag.

#include <vela/policy/PolicyAction.h>

#include <utility>

PolicyAction::PolicyAction()
    : m_actionOrder(0),
      m_doLog(true),
      m_isNew(true),
      m_isModified(false),
      m_isDeleted(false),
      m_relationModified(false),
      m_isStored(false) {}

PolicyAction::~PolicyAction() = default;

// No flag: the name is written only when the action instance is created.
void PolicyAction::SetName(cim::String name) {
  if (name.equals(m_name)) return;
  m_name = std::move(name);
}

void PolicyAction::SetLog(cim::Bool log) {
  if (static_cast<bool>(log) == static_cast<bool>(m_doLog)) return;
  m_doLog = log;
  m_isModified = true;
}

// The order lives on the association; `mark` false is for values that
// already match the server (loading).
void PolicyAction::SetActionOrder(unsigned short order, bool mark) {
  if (order == m_actionOrder) return;
  m_actionOrder = order;
  if (mark) m_relationModified = true;
}

// A pending association rewrite and the stored state stay, as the delete
// needs them.
void PolicyAction::SetDeleted() {
  m_isDeleted = true;
  m_isNew = false;
  m_isModified = false;
}
