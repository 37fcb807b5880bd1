// The in-memory half of PolicyCondition: construction and the setters that
// stage edits. Only a changed value raises a flag, so committing a condition
// that was set to what it already held sends nothing.

#include <vela/policy/PolicyCondition.h>

// The out-of-class definition lets callers bind the constant by reference.
const unsigned short PolicyCondition::kNoConditionType;

PolicyCondition::PolicyCondition()
    : m_conditionPath(cim::CIMNULL),
      m_relationPath(cim::CIMNULL),
      m_negated(false),
      m_groupNumber(0),
      m_conditionType(kNoConditionType),
      m_isNew(true),
      m_isModified(false),
      m_isDeleted(false),
      m_relationModified(false),
      m_isStored(false) {}

PolicyCondition::~PolicyCondition() = default;

// The name identifies the condition instance and is never rewritten by a
// modify, so a renamed condition is created afresh: it becomes new, not
// modified. The rule's map key stays as it was.
void PolicyCondition::SetName(const cim::String& name) {
  if (name.equals(m_name)) return;
  m_name = name;
  m_isNew = true;
}

void PolicyCondition::SetTargetInstance(const cim::String& instance) {
  if (instance.equals(m_targetInstance)) return;
  m_targetInstance = instance;
  m_isModified = true;
}

void PolicyCondition::SetTargetInstance(const cim::CIMObjectPath& path) {
  SetTargetInstance(path.toString());
}

void PolicyCondition::SetTargetVariable(const cim::String& variable) {
  if (variable.equals(m_targetVariable)) return;
  m_targetVariable = variable;
  m_isModified = true;
}

void PolicyCondition::SetTargetValue(const cim::String& value) {
  if (value.equals(m_targetValue)) return;
  m_targetValue = value;
  m_isModified = true;
}

void PolicyCondition::SetTargetValue(const cim::CIMValue& value) {
  SetTargetValue(value.toString());
}

// Only the three comparisons (0 "<", 1 "==", 2 ">") are accepted; any other
// code is dropped silently and the held code stays.
void PolicyCondition::SetConditionType(unsigned short type) {
  if (type > 2 || type == m_conditionType) return;
  m_conditionType = type;
  m_isModified = true;
}

// `mark` false is for values that already match the server (loading) or that
// the association's create writes whole (a new condition).
void PolicyCondition::SetGroupNumber(unsigned short number, bool mark) {
  if (number == m_groupNumber) return;
  m_groupNumber = number;
  if (mark) m_relationModified = true;
}

void PolicyCondition::SetConditionNegated(cim::Bool value, bool mark) {
  if (static_cast<bool>(value) == static_cast<bool>(m_negated)) return;
  m_negated = value;
  if (mark) m_relationModified = true;
}

void PolicyCondition::SetConditionNegated(bool value, bool mark) {
  SetConditionNegated(cim::Bool(value), mark);
}

// A deleted condition has nothing left to create or modify; a pending
// association rewrite and the stored state stay, as the delete needs them.
void PolicyCondition::SetDeleted() {
  m_isDeleted = true;
  m_isNew = false;
  m_isModified = false;
}
