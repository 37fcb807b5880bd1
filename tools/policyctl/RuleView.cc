#include "RuleView.h"

#include <memory>

namespace policyctl {
namespace {

// The lines of a listing entry; exactly `count` of them, missing ones empty.
std::vector<std::string> splitLines(const std::string& entry, std::size_t count) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (lines.size() + 1 < count) {
    const std::size_t end = entry.find('\n', start);
    if (end == std::string::npos) break;
    lines.push_back(entry.substr(start, end - start));
    start = end + 1;
  }
  lines.push_back(entry.substr(start));
  lines.resize(count);
  return lines;
}

}  // namespace

RuleView viewOf(const PolicyRule& rule, const std::string& group) {
  RuleView view;
  view.name = rule.m_name.toStdString();
  view.group = group;
  view.description = rule.m_description.toStdString();
  view.enabled = rule.m_enabled;
  view.conditionListType = rule.m_conditionListType;
  view.sequencedActions = rule.m_sequencedActions;
  view.executionStrategy = rule.m_executionStrategy;
  view.decisionStrategy = rule.m_policyDecisionStrategy;

  std::unique_ptr<std::vector<std::string>> conditions(rule.FetchCondition());
  for (const std::string& entry : *conditions) {
    const std::vector<std::string> f = splitLines(entry, 6);
    view.conditions.push_back(ConditionView{f[0], f[1], f[2], f[3], f[4], f[5]});
  }
  std::unique_ptr<std::vector<std::string>> actions(rule.FetchAction());
  for (const std::string& entry : *actions) {
    const std::vector<std::string> f = splitLines(entry, 3);
    view.actions.push_back(ActionView{f[0], f[1], f[2]});
  }
  return view;
}

}  // namespace policyctl
