// The commands that only read: rules, show.

#include "CommandRegistry.h"
#include "RuleLookup.h"
#include "RuleOutput.h"
#include "RuleView.h"

namespace policyctl {
namespace {

void listRules(Context& context) {
  cim::CIMClient& client = context.client();
  printRuleList(context.out(), context.format(), client.getNameSpace().toStdString(),
                summarizeRules(client));
}

}  // namespace

void addRuleQueryCommands(CommandRegistry& registry) {
  registry.add("rules",
               "List the rules in the namespace: name, group, enabled, and how many "
               "conditions and actions each has.",
               CommandRegistry::Access::kReads, listRules);

  std::string& rule = registry.hold<std::string>();
  CLI::App* show =
      registry.add("show", "Show a rule's settings, conditions and actions.",
                   CommandRegistry::Access::kReads, [&rule](Context& context) {
                     LoadedRule loaded = loadRule(context.client(), rule);
                     printRule(context.out(), context.format(), viewOf(*loaded.rule, loaded.group));
                   });
  show->add_option("RULE", rule, "The rule's name")->required();
}

}  // namespace policyctl
