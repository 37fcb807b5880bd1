#ifndef POLICYCTL_RULEVIEW_H
#define POLICYCTL_RULEVIEW_H

#include <string>
#include <vector>

#include <vela/policy/PolicyRule.h>

namespace policyctl {

// One condition, its fields as the condition holds them.
struct ConditionView {
  std::string name;
  std::string instance;
  std::string variable;
  std::string op;  // "<", "==", ">", ">=", "!=", "<=", or empty
  std::string value;
  unsigned short group = 0;
};

// One action, its fields as the action holds them.
struct ActionView {
  std::string name;
  bool log = false;
  unsigned short order = 0;
};

// What the tool shows of a rule: its settings and its members in the rule's
// name order.
struct RuleView {
  std::string name;
  std::string group;
  std::string description;
  unsigned short enabled = 0;
  unsigned short conditionListType = 0;
  unsigned short sequencedActions = 0;
  unsigned short executionStrategy = 0;
  unsigned short decisionStrategy = 0;
  std::vector<ConditionView> conditions;
  std::vector<ActionView> actions;
};

// One rule as the `rules` listing shows it.
struct RuleSummary {
  std::string name;
  std::string group;
  unsigned short enabled = 0;
  std::size_t conditionCount = 0;
  std::size_t actionCount = 0;
};

// The view of `rule` stored under `group`, its members read from their own
// fields (not from the text listings, whose line structure a name or value
// holding a line end would break). Every member in the rule's maps is shown.
RuleView viewOf(const PolicyRule& rule, const std::string& group);

}  // namespace policyctl

#endif
