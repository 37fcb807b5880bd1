// The commands that only read: rules, show.

#include <vela/cim/Exception.h>

#include "CommandRegistry.h"
#include "PolicyClasses.h"
#include "RuleLookup.h"
#include "RuleOutput.h"
#include "RuleView.h"
#include "UndeclaredIsEmptyHandle.h"

namespace policyctl {
namespace {

// Runs `read` on the client. In a namespace that has the rule class but
// lacks a member or association class, what can be read is still shown: the
// read runs again on a view in which the missing classes have no instances,
// and a warning names them. A namespace without the rule class has no
// policy schema at all: that failure stands.
template <class Read>
void readWhatCanBeRead(Context& context, Read read) {
  cim::CIMClient& client = context.readingClient();
  const std::vector<std::string> missing = throughWhatIsDeclared(client, read);
  if (!missing.empty()) {
    context.warn(lacksClasses(client, missing) + "; shown without the members it cannot hold");
  }
}

void listRules(Context& context) {
  readWhatCanBeRead(context, [&context](cim::CIMClient& client) {
    printRuleList(
        context.out(), context.format(), client.getNameSpace().toStdString(),
        summarizeRules(client, [&context](const std::string& what) { context.warn(what); }));
  });
}

}  // namespace

void addRuleQueryCommands(CommandRegistry& registry) {
  registry.add("rules",
               "List the rules in the namespace: name, group, enabled, and how many "
               "conditions and actions each has.",
               CommandRegistry::Access::kReads, listRules);

  std::string& rule = registry.hold<std::string>();
  CLI::App* show = registry.add(
      "show", "Show a rule's settings, conditions and actions.", CommandRegistry::Access::kReads,
      [&rule](Context& context) {
        readWhatCanBeRead(context, [&context, &rule](cim::CIMClient& client) {
          LoadedRule loaded = loadRule(client, rule);
          printRule(context.out(), context.format(), viewOf(*loaded.rule, loaded.group));
        });
      });
  show->add_option("RULE", rule, "The rule's name")->required();
}

}  // namespace policyctl
