/*
 * Copies a rule's fields, then its conditions and actions in map order, into a plain view whose
 * strings are its own.
 */
#include "RuleView.h"

#include "Operators.h"

namespace policyctl {

RuleView viewOf(const PolicyRule& rule, const std::string& group) {
  RuleView view;
  view.name = rule.m_name.toStdString();
  // The group comes from the caller and is not compared with anything in the rule.
  view.group = group;
  view.description = rule.m_description.toStdString();
  view.enabled = rule.m_enabled;
  view.conditionListType = rule.m_conditionListType;
  view.sequencedActions = rule.m_sequencedActions;
  view.executionStrategy = rule.m_executionStrategy;
  view.decisionStrategy = rule.m_policyDecisionStrategy;

  for (const auto& entry : rule.m_conditions) {
    const PolicyCondition& c = *entry.second;
    // The stored type and the negation flag merge into one operator text, so the view has no
    // separate negation field.
    view.conditions.push_back(ConditionView{
        c.m_name.toStdString(), c.m_targetInstance.toStdString(), c.m_targetVariable.toStdString(),
        operatorText(Comparison{c.m_conditionType, bool(c.m_negated)}),
        c.m_targetValue.toStdString(), c.m_groupNumber});
  }
  for (const auto& entry : rule.m_actions) {
    const PolicyAction& a = *entry.second;
    view.actions.push_back(ActionView{a.m_name.toStdString(), bool(a.m_doLog), a.m_actionOrder});
  }
  return view;
}

}  // namespace policyctl
