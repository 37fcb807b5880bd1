// Editing a rule's members by name. Every operation first looks the name up
// (exact match under String::compareTo) and that alone decides the result:
// a member marked deleted or new still counts as present. Add fails for a
// present name; Modify and Delete fail for an absent one.
//
// Marks: building a new member passes false for the association values,
// since the association of a new member is written whole when it is created;
// editing a member already in the rule passes true. The one exception is the
// action order given to AddAction, which is passed with the mark.

#include <vela/policy/PolicyRule.h>

#include <memory>

using cim::Bool;
using cim::String;

namespace {

template <class Map>
typename Map::mapped_type find(const Map& members, const String& name) {
  auto it = members.find(name);
  return it == members.end() ? nullptr : it->second;
}

// Hands a member built here to the pointer form of Add. Requires: no member
// of its name is present, so the rule takes ownership. If the insertion
// throws, the member is destroyed and the rule is unchanged.
template <class Member>
bool insert(PolicyRule& rule, std::unique_ptr<Member> member, bool (PolicyRule::*add)(Member*)) {
  const bool added = (rule.*add)(member.get());
  member.release();
  return added;
}

std::unique_ptr<PolicyCondition> newCondition(const String& name, const String& targetInstance,
                                              const String& targetVariable,
                                              const String& targetValue,
                                              unsigned short conditionType) {
  std::unique_ptr<PolicyCondition> condition(new PolicyCondition());
  condition->SetName(name);
  condition->SetTargetInstance(targetInstance);
  condition->SetTargetVariable(targetVariable);
  condition->SetTargetValue(targetValue);
  condition->SetConditionType(conditionType);
  return condition;
}

constexpr bool (PolicyRule::*kAddCondition)(PolicyCondition*) = &PolicyRule::AddCondition;
constexpr bool (PolicyRule::*kAddAction)(PolicyAction*) = &PolicyRule::AddAction;

}  // namespace

bool PolicyRule::AddCondition(const String& name, const String& targetInstance,
                              const String& targetVariable, const String& targetValue,
                              unsigned short conditionType) {
  if (find(m_conditions, name)) return false;
  return insert(*this,
                newCondition(name, targetInstance, targetVariable, targetValue, conditionType),
                kAddCondition);
}

bool PolicyRule::AddCondition(const String& name, const String& targetInstance,
                              const String& targetVariable, const String& targetValue,
                              unsigned short conditionType, unsigned short groupNumber,
                              Bool negated) {
  if (find(m_conditions, name)) return false;
  std::unique_ptr<PolicyCondition> condition =
      newCondition(name, targetInstance, targetVariable, targetValue, conditionType);
  condition->SetGroupNumber(groupNumber, false);
  condition->SetConditionNegated(negated, false);
  return insert(*this, std::move(condition), kAddCondition);
}

// The name is not changed: it is the key that found the member.
bool PolicyRule::ModifyCondition(const String& name, const String& targetInstance,
                                 const String& targetVariable, const String& targetValue,
                                 unsigned short conditionType, unsigned short groupNumber,
                                 Bool negated) {
  PolicyCondition* condition = find(m_conditions, name);
  if (!condition) return false;
  condition->SetTargetInstance(targetInstance);
  condition->SetTargetVariable(targetVariable);
  condition->SetTargetValue(targetValue);
  condition->SetConditionType(conditionType);
  condition->SetGroupNumber(groupNumber, true);
  condition->SetConditionNegated(negated, true);
  return true;
}

bool PolicyRule::ModifyConditionTargetInstance(const String& name, const String& value) {
  PolicyCondition* condition = find(m_conditions, name);
  if (!condition) return false;
  condition->SetTargetInstance(value);
  return true;
}

bool PolicyRule::ModifyConditionTargetVariable(const String& name, const String& value) {
  PolicyCondition* condition = find(m_conditions, name);
  if (!condition) return false;
  condition->SetTargetVariable(value);
  return true;
}

bool PolicyRule::ModifyConditionTargetValue(const String& name, const String& value) {
  PolicyCondition* condition = find(m_conditions, name);
  if (!condition) return false;
  condition->SetTargetValue(value);
  return true;
}

bool PolicyRule::ModifyConditionConditionType(const String& name, unsigned short value) {
  PolicyCondition* condition = find(m_conditions, name);
  if (!condition) return false;
  condition->SetConditionType(value);
  return true;
}

bool PolicyRule::ModifyConditionGroupNumber(const String& name, unsigned short value) {
  PolicyCondition* condition = find(m_conditions, name);
  if (!condition) return false;
  condition->SetGroupNumber(value, true);
  return true;
}

bool PolicyRule::ModifyConditionConditionNegated(const String& name, Bool value) {
  PolicyCondition* condition = find(m_conditions, name);
  if (!condition) return false;
  condition->SetConditionNegated(value, true);
  return true;
}

// The entry stays in the map until a commit or Update removes it.
bool PolicyRule::DeleteCondition(const String& name) {
  PolicyCondition* condition = find(m_conditions, name);
  if (!condition) return false;
  condition->SetDeleted();
  return true;
}

bool PolicyRule::AddAction(const String& name, Bool log) {
  if (find(m_actions, name)) return false;
  std::unique_ptr<PolicyAction> action(new PolicyAction());
  action->SetName(name);
  action->SetLog(log);
  return insert(*this, std::move(action), kAddAction);
}

bool PolicyRule::AddAction(const String& name, Bool log, unsigned short order) {
  if (find(m_actions, name)) return false;
  std::unique_ptr<PolicyAction> action(new PolicyAction());
  action->SetName(name);
  action->SetLog(log);
  action->SetActionOrder(order, true);
  return insert(*this, std::move(action), kAddAction);
}

bool PolicyRule::ModifyAction(const String& name, Bool log, unsigned short order) {
  PolicyAction* action = find(m_actions, name);
  if (!action) return false;
  action->SetLog(log);
  action->SetActionOrder(order, true);
  return true;
}

// The signed order is passed on as the same 16-bit pattern: -1 is 65535.
bool PolicyRule::ModifyAction(const String& name, short order) {
  PolicyAction* action = find(m_actions, name);
  if (!action) return false;
  action->SetActionOrder(static_cast<unsigned short>(order), true);
  return true;
}

bool PolicyRule::ModifyAction(const String& name, int order) {
  return ModifyAction(name, static_cast<short>(order));
}

bool PolicyRule::ModifyAction(const String& name, Bool log) {
  PolicyAction* action = find(m_actions, name);
  if (!action) return false;
  action->SetLog(log);
  return true;
}

bool PolicyRule::ModifyAction(const String& name, bool log) {
  return ModifyAction(name, Bool(log));
}

// The entry stays in the map until a commit or Update removes it.
bool PolicyRule::DeleteAction(const String& name) {
  PolicyAction* action = find(m_actions, name);
  if (!action) return false;
  action->SetDeleted();
  return true;
}
