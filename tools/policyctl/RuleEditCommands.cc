// The commands that change a rule itself: create, set, rename, delete.

#include "Commit.h"
#include "CommandRegistry.h"
#include "Failure.h"
#include "InputCheck.h"
#include "Leftovers.h"
#include "PolicyClasses.h"
#include "RuleLookup.h"
#include "RuleOutput.h"
#include "RuleSettings.h"
#include "RuleView.h"
#include "UndeclaredIsEmptyHandle.h"

namespace policyctl {
namespace {

struct CreateArguments {
  std::string group;
  std::string name;
  bool realName = false;
  RuleSettings settings;
};

void createRule(Context& context, const CreateArguments& a) {
  checkName("group", a.group, true);
  checkName("rule name", a.name);
  a.settings.check();
  const std::string fullName = a.realName ? a.name : a.group + a.name;
  cim::CIMClient& client = context.client();
  requireNoRule(client, fullName);
  // The rule instance would be written before a missing member or
  // association class showed: look for them all first.
  requirePolicyClasses(client);
  PolicyRule rule{cim::String(a.group)};
  // The commit's reload, like every load of policyctl, reads only this rule.
  rule.m_memberLoading = PolicyRule::kTraverseAssociations;
  if (a.realName) {
    rule.SetRealName(cim::String(a.name), false);
  } else {
    rule.SetName(cim::String(a.name), false);
  }
  a.settings.applyTo(rule);
  commitRule(rule, context, fullName);
  printChange(context.out(), context.format(),
              "Created rule " + quote(fullName) + " in group " + quote(a.group) + ".",
              viewOf(rule, a.group));
}

struct SetArguments {
  std::string rule;
  RuleSettings settings;
};

void setRule(Context& context, const SetArguments& a) {
  if (!a.settings.anyGiven()) {
    throw Failure(ExitStatus::kUsage, "set: nothing to change; give at least one setting");
  }
  a.settings.check();
  cim::CIMClient& client = context.client();
  LoadedRule loaded = loadRule(client, a.rule);
  a.settings.applyTo(*loaded.rule);
  commitRule(*loaded.rule, context, a.rule);
  printChange(context.out(), context.format(), "Updated rule " + quote(a.rule) + ".",
              viewOf(*loaded.rule, loaded.group));
}

struct RenameArguments {
  std::string rule;
  std::string newName;
};

// A rule of the new name that a cut-off rename of this rule left (see
// continuesRename) is completed rather than refused: the members it lacks
// are added to it, then the old rule is deleted.
void completeRename(Context& context, const RenameArguments& a, LoadedRule& source,
                    LoadedRule& target) {
  stageMissingMembers(*source.rule, *target.rule);
  commitRule(*target.rule, context, a.newName);
  source.rule->DeleteRule();
  commitRule(*source.rule, context, a.rule);
  printChange(context.out(), context.format(),
              "Renamed rule " + quote(a.rule) + " to " + quote(a.newName) +
                  " (completing an earlier rename that was cut off).",
              viewOf(*target.rule, target.group));
}

void renameRule(Context& context, const RenameArguments& a) {
  checkName("rule name", a.newName);
  cim::CIMClient& client = context.client();
  LoadedRule loaded = loadRule(client, a.rule);
  const cim::CIMObjectPath existing = findRulePath(client, a.newName);
  if (existing && !existing.equals(loaded.rule->m_rulePath)) {
    LoadedRule target = loadRuleAt(client, existing);
    if (continuesRename(*loaded.rule, loaded.group, *target.rule, target.group)) {
      completeRename(context, a, loaded, target);
      return;
    }
  }
  requireNoRule(client, a.newName);
  // With the mark the stored rule is replaced under the new name, and its
  // conditions and actions are created again under the new instance.
  loaded.rule->SetRealName(cim::String(a.newName), true);
  commitRule(*loaded.rule, context, a.newName);
  printChange(context.out(), context.format(),
              "Renamed rule " + quote(a.rule) + " to " + quote(a.newName) + ".",
              viewOf(*loaded.rule, loaded.group));
}

// In a namespace that lacks some of the policy classes a rule can still be
// deleted, with the members that can be found: there is none of a kind
// whose association class is absent.
void deleteRule(Context& context, const std::string& name) {
  cim::CIMClient& client = context.client();
  // The load, and the commit's search for the rule's objects, read every
  // class before the first delete: a missing one fails before anything is
  // written.
  const std::vector<std::string> missing =
      throughWhatIsDeclared(client, [&context, &name](cim::CIMClient& through) {
        LoadedRule loaded = loadRule(through, name);
        loaded.rule->DeleteRule();
        commitRuleThrough(*loaded.rule, context, through, name);
      });
  if (!missing.empty()) {
    context.warn(lacksClasses(client, missing) +
                 "; deleted the rule and what could be found of it");
  }
  printDeletion(context.out(), context.format(), "Deleted rule " + quote(name) + ".", name);
}

}  // namespace

void addRuleEditCommands(CommandRegistry& registry) {
  CreateArguments& create = registry.hold<CreateArguments>();
  CLI::App* createCommand = registry.addEditing(
      "create",
      "Create a rule named GROUP followed by NAME (or NAME alone with --real-name) in "
      "group GROUP. Settings not given are 0.",
      [&create](Context& context) { createRule(context, create); });
  createCommand->add_option("GROUP", create.group, "The rule's group")->required();
  createCommand->add_option("NAME", create.name, "The rule's name within its group")->required();
  createCommand->add_flag("--real-name", create.realName,
                          "Store NAME as the rule's name, without the group prefix");
  create.settings.addOptions(*createCommand);

  SetArguments& set = registry.hold<SetArguments>();
  CLI::App* setCommand =
      registry.addEditing("set", "Change a rule's description and settings; others stay.",
                          [&set](Context& context) { setRule(context, set); });
  setCommand->add_option("RULE", set.rule, "The rule's name")->required();
  set.settings.addOptions(*setCommand);

  RenameArguments& rename = registry.hold<RenameArguments>();
  CLI::App* renameCommand = registry.addEditing(
      "rename",
      "Give a rule a new name (taken as it is, without a group prefix); its conditions "
      "and actions move with it.",
      [&rename](Context& context) { renameRule(context, rename); });
  renameCommand->add_option("RULE", rename.rule, "The rule's current name")->required();
  renameCommand->add_option("NEWNAME", rename.newName, "The rule's new name")->required();

  std::string& doomed = registry.hold<std::string>();
  CLI::App* deleteCommand =
      registry.addEditing("delete", "Delete a rule with all its conditions and actions.",
                          [&doomed](Context& context) { deleteRule(context, doomed); });
  deleteCommand->add_option("RULE", doomed, "The rule's name")->required();
}

}  // namespace policyctl
