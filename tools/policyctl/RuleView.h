#ifndef POLICYCTL_RULEVIEW_H
#define POLICYCTL_RULEVIEW_H

#include <string>
#include <vector>

#include <vela/policy/PolicyRule.h>

namespace policyctl {

// One condition as the library's FetchCondition renders it.
struct ConditionView {
  std::string name;
  std::string instance;
  std::string variable;
  std::string op;  // "<", "==", ">", ">=", "!=", "<=", or empty
  std::string value;
  std::string group;  // decimal
};

// One action as the library's FetchAction renders it.
struct ActionView {
  std::string name;
  std::string log;    // "DoLog" or "NoLog"
  std::string order;  // decimal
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

// The view of `rule` stored under `group`, its members taken from the
// listings FetchCondition and FetchAction (one field per line).
RuleView viewOf(const PolicyRule& rule, const std::string& group);

}  // namespace policyctl

#endif
