#ifndef VELA_TESTS_MODEL_MEMBERSTATE_H
#define VELA_TESTS_MODEL_MEMBERSTATE_H

// Value snapshots of a condition, an action and a rule's own fields: a test
// states the whole expected state, so a setter that touches one field or flag
// too many fails.

#include <ostream>
#include <string>

#include <vela/policy/PolicyRule.h>

struct ConditionState {
  std::string name, targetInstance, targetVariable, targetValue;
  unsigned short conditionType, groupNumber;
  bool negated;
  bool conditionPathNull, relationPathNull;
  bool isNew, isModified, isDeleted, relationModified, isStored;
};

struct ActionState {
  std::string name;
  unsigned short actionOrder;
  bool doLog;
  bool isNew, isModified, isDeleted, relationModified, isStored;
};

struct RuleState {
  std::string groupName, name, description, indObject;
  unsigned short conditionListType, enabled, executionStrategy, policyDecisionStrategy,
      sequencedActions;
  bool needsCreate, isModified, needsDelete, isStored, recreated;
};

ConditionState stateOf(const PolicyCondition& c);
ActionState stateOf(const PolicyAction& a);
RuleState stateOf(const PolicyRule& r);

bool operator==(const ConditionState& a, const ConditionState& b);
bool operator==(const ActionState& a, const ActionState& b);
bool operator==(const RuleState& a, const RuleState& b);
void PrintTo(const ConditionState& s, std::ostream* out);
void PrintTo(const ActionState& s, std::ostream* out);
void PrintTo(const RuleState& s, std::ostream* out);

// Every member of `rule`, key and state, in map order: equal texts mean
// equal maps.
std::string membersOf(const PolicyRule& rule);

// Clears every flag and sets m_isStored, as loading leaves a member or rule.
void markLoaded(PolicyCondition& c);
void markLoaded(PolicyAction& a);
void markLoaded(PolicyRule& r);

#endif
