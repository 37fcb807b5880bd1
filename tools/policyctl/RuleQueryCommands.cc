// The commands that only read: rules, show.

#include "CommandRegistry.h"
#include "RuleLookup.h"
#include "RuleOutput.h"
#include "RuleView.h"

namespace policyctl {
namespace {

void listRules(Context& context) {
  cim::CIMClient& client = context.client();
  std::vector<RuleSummary> rules;
  for (const cim::CIMObjectPath& path : listRulePaths(client)) {
    LoadedRule loaded = loadRuleAt(client, path);
    RuleSummary summary;
    summary.name = loaded.rule->m_name.toStdString();
    summary.group = loaded.group;
    summary.enabled = loaded.rule->m_enabled;
    summary.conditionCount = loaded.rule->m_conditions.size();
    summary.actionCount = loaded.rule->m_actions.size();
    rules.push_back(summary);
  }
  printRuleList(context.out(), context.format(), client.getNameSpace().toStdString(), rules);
}

}  // namespace

void addRuleQueryCommands(CommandRegistry& registry) {
  registry.add("rules",
               "List the rules in the namespace: name, group, enabled, and how many "
               "conditions and actions each has.",
               listRules);

  std::string& rule = registry.hold<std::string>();
  CLI::App* show = registry.add(
      "show", "Show a rule's settings, conditions and actions.", [&rule](Context& context) {
        LoadedRule loaded = loadRule(context.client(), rule);
        printRule(context.out(), context.format(), viewOf(*loaded.rule, loaded.group));
      });
  show->add_option("RULE", rule, "The rule's name")->required();
}

}  // namespace policyctl
