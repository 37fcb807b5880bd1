// The demo command: a small rule set built, shown, edited and shown again,
// with every step said as it is done.

#include <memory>

#include "Commit.h"
#include "CommandRegistry.h"
#include "Failure.h"
#include "RuleLookup.h"
#include "RuleOutput.h"
#include "RuleView.h"
#include "TemporaryDirectory.h"

namespace policyctl {
namespace {

// The rules the demo creates, and the name it renames one to.
const char* const kDemoRuleNames[] = {"webload", "backupnightly", "webpeak"};

// The heading goes to context.out() like the results, so the two keep their order when the output
// is held for a transaction.
void step(Context& context, const std::string& what) { context.out() << "\n== " << what << '\n'; }

// Reads through the same client that the commits use; what summarizeRules reports goes to standard
// error by way of warn, not into the table.
void listAll(Context& context) {
  cim::CIMClient& client = context.client();
  printRuleList(
      context.out(), OutputFormat::kTable, client.getNameSpace().toStdString(),
      summarizeRules(client, [&context](const std::string& what) { context.warn(what); }));
}

// Loads the rule again by name instead of taking the object that was just edited, so what is
// printed is what the repository returns.
void showRule(Context& context, const std::string& name) {
  LoadedRule loaded = loadRule(context.client(), name);
  printRule(context.out(), OutputFormat::kTable, viewOf(*loaded.rule, loaded.group));
}

// Builds the rule in memory and stores it with a single commit. The full name is the group
// followed by the rule's own name: "web" and "load" give "webload", which is what requireNoRule,
// commitRule and later loadRule are given.
void buildWebRule(Context& context) {
  step(context, "Creating rule \"webload\" (group \"web\"): alert when a web server is busy");
  cim::CIMClient& client = context.client();
  requireNoRule(client, "webload");
  PolicyRule rule("web");
  // The commit's reload, like every load of policyctl, reads only this rule.
  rule.m_memberLoading = PolicyRule::kTraverseAssociations;
  rule.SetName("load", false);
  rule.SetComments("Web server under load");
  rule.SetEnabled(1);
  rule.SetConditionListType(1);
  rule.SetSequencedActions(1);
  // editWebRule finds "cpu", "memory" and "page" again by these names, and its messages quote the
  // old value 90 and the old operator as fixed text, so a change here must be made there too.
  rule.AddCondition("cpu", "web01", "CpuLoad", "90", 2, 1, cim::Bool(false));
  rule.AddCondition("memory", "web01", "FreeMemoryMB", "512", 0, 1, cim::Bool(false));
  rule.AddAction("alert", cim::Bool(true), 1);
  rule.AddAction("page", cim::Bool(false), 2);
  commitRule(rule, context, "webload");
  // The counts are fixed text, not taken from the rule; they must follow the Add calls above.
  context.out() << "Committed: 1 rule, 2 conditions, 2 actions.\n";
}

// Works as buildWebRule does, in a second group. editWebRule leaves this rule alone, so it appears
// in both listings.
void buildBackupRule(Context& context) {
  step(context, "Creating rule \"backupnightly\" (group \"backup\"): snapshot at 2 o'clock");
  cim::CIMClient& client = context.client();
  requireNoRule(client, "backupnightly");
  PolicyRule rule("backup");
  // The commit's reload, like every load of policyctl, reads only this rule.
  rule.m_memberLoading = PolicyRule::kTraverseAssociations;
  rule.SetName("nightly", false);
  rule.SetComments("Nightly backup window");
  rule.SetEnabled(1);
  rule.AddCondition("window", "backup01", "Hour", "2", 1, 0, cim::Bool(false));
  rule.AddAction("snapshot", cim::Bool(true), 1);
  commitRule(rule, context, "backupnightly");
  context.out() << "Committed: 1 rule, 1 condition, 1 action.\n";
}

// Needs the rule that buildWebRule committed. Each message follows a change made in memory only;
// the commitRule call at the end stores them all.
void editWebRule(Context& context) {
  step(context, "Editing rule \"webload\" in memory, one commit for all of it");
  cim::CIMClient& client = context.client();
  LoadedRule loaded = loadRule(client, "webload");
  PolicyRule& rule = *loaded.rule;
  // Unlike the counts printed by the build steps, these come from the loaded rule.
  context.out() << "Loaded \"webload\" with " << rule.m_conditions.size() << " conditions and "
                << rule.m_actions.size() << " actions.\n";
  rule.ModifyConditionTargetValue("cpu", "95");
  context.out() << "Condition \"cpu\": value 90 becomes 95.\n";
  // The comparison itself is kept and only its negation is set, which is why the message shows <
  // turning into its opposite, >=.
  rule.ModifyConditionConditionNegated("memory", cim::Bool(true));
  context.out() << "Condition \"memory\": operator < becomes >= (negated).\n";
  rule.DeleteAction("page");
  context.out() << "Action \"page\": deleted.\n";
  requireNoRule(client, "webpeak");
  rule.SetRealName("webpeak", true);
  context.out() << "Rule: renamed to \"webpeak\"; its conditions and actions follow.\n";
  // The commit is given the new name, as the rule was renamed above; from here on runDemo asks for
  // "webpeak".
  commitRule(rule, context, "webpeak");
  context.out() << "Committed.\n";
}

// CLI11 fills this in while parsing and runDemo reads it afterwards.
struct DemoArguments {
  bool keep = false;
};

// Runs the whole demo in order: choose the repository, check the names, build, show, edit, show
// again, finish. The later steps depend on the rules the earlier ones left in the repository.
void runDemo(Context& context, const DemoArguments& a) {
  // Refused before a directory is made or a client opened, so a usage error leaves nothing behind.
  if (context.format() == OutputFormat::kJson) {
    throw Failure(ExitStatus::kUsage, "demo prints for people and has no JSON output");
  }
  // Declared outside the branch so that the directory lasts until the function returns. It stays
  // null when --url is given, and --keep then has no effect.
  std::unique_ptr<TemporaryDirectory> scratch;
  if (context.options().url.empty()) {
    // The endpoint has to be set before the first client() call below, as useEndpoint requires.
    scratch.reset(new TemporaryDirectory("policyctl-demo-"));
    const std::string file = scratch->path() + "/repository.db";
    context.useEndpoint(sqliteEndpoint(file));
    // Asked for before any step that uses the repository, not at the end, so a later failure does
    // not skip it.
    if (a.keep) scratch->keep();
  }
  cim::CIMClient& client = context.client();
  // Every name the demo makes, checked before it makes anything: in a
  // repository the user gave, stopping halfway would leave its rules behind.
  for (const char* name : kDemoRuleNames) requireNoRule(client, name);
  context.out() << "policyctl demo: a small rule set in " << context.where() << " (namespace "
                << client.getNameSpace() << ")\n";

  buildWebRule(context);
  buildBackupRule(context);

  step(context, "The rule set");
  listAll(context);
  step(context, "Rule \"webload\"");
  showRule(context, "webload");

  editWebRule(context);

  step(context, "The rule set after the edit");
  listAll(context);
  step(context, "Rule \"webpeak\"");
  showRule(context, "webpeak");

  // Committed and closed before the scratch repository is kept or removed.
  context.finishEditing();
  // This destroys the client, so the reference `client` must not be used below. The text of
  // where() is kept apart from the client and can still be printed.
  context.close();
  if (scratch && a.keep) {
    context.out() << "\nThe repository is kept: policyctl --url " << context.where() << " rules\n";
  }
}

}  // namespace

// The callback keeps a reference to the held arguments, so they must live until the command has
// run; a local variable here would be gone by then.
void addDemoCommand(CommandRegistry& registry) {
  DemoArguments& demo = registry.hold<DemoArguments>();
  CLI::App* command = registry.add(
      "demo",
      "Build a small example rule set in a fresh repository (a temporary file unless "
      "--url is given), show it, edit it, commit, and show the result.",
      CommandRegistry::Access::kEdits, [&demo](Context& context) { runDemo(context, demo); });
  command->add_flag("--keep", demo.keep, "Keep the temporary repository and say where it is");
}

}  // namespace policyctl
