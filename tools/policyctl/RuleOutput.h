#ifndef POLICYCTL_RULEOUTPUT_H
#define POLICYCTL_RULEOUTPUT_H

#include <ostream>
#include <string>
#include <vector>

#include "GlobalOptions.h"
#include "RuleView.h"

namespace policyctl {

// The rules of `nameSpace`: a table, or the JSON object
// {"namespace", "rules": [{"name", "group", "enabled", "conditionCount",
// "actionCount"}]}.
void printRuleList(std::ostream& out, OutputFormat format, const std::string& nameSpace,
                   const std::vector<RuleSummary>& rules);

// One rule: its settings, then its conditions and actions as tables; or the
// JSON object {"name", "group", "description", "enabled",
// "conditionListType", "sequencedActions", "executionStrategy",
// "decisionStrategy", "conditions": [{"name", "instance", "variable",
// "operator", "value", "group"}], "actions": [{"name", "log", "order"}]}.
void printRule(std::ostream& out, OutputFormat format, const RuleView& rule);

// The outcome of a command that changed a rule: `what` as a line of text, or
// the rule as printRule writes it in JSON.
void printChange(std::ostream& out, OutputFormat format, const std::string& what,
                 const RuleView& rule);

// The outcome of deleting the rule `name`: `what` as a line of text, or the
// JSON object {"deleted": name}.
void printDeletion(std::ostream& out, OutputFormat format, const std::string& what,
                   const std::string& name);

}  // namespace policyctl

#endif
