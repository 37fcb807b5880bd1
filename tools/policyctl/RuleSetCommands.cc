// Rule sets as files: export, diff, apply.

#include <vela/cim/CIMValue.h>
#include <vela/policy/SchemaNames.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "PolicyClasses.h"
#include "CommandRegistry.h"
#include "Commit.h"
#include "Failure.h"
#include "Operators.h"
#include "RuleLookup.h"
#include "RuleSetDiff.h"
#include "RuleSetFile.h"

namespace policyctl {
namespace {

std::string storedName(const cim::CIMObjectPath& path) {
  const cim::CIMValue value = path.getKeyValue(schema::kPolicyRuleName);
  return value ? value.toString().toStdString() : std::string();
}

// The text of FILE, or of standard input for "-".
// Throws: Failure kUsage naming the file when it cannot be read.
std::string readInput(const std::string& file) {
  if (file == "-") {
    return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  }
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  // An empty file sets the fail bit of `text`, not of `in`, so it passes the check below and gives
  // an empty string.
  if (in) text << in.rdbuf();
  if (!in || in.bad()) {
    throw Failure(ExitStatus::kUsage, "cannot read " + file + ": " + std::strerror(errno));
  }
  return text.str();
}

// Writes `text` to FILE through a temporary file beside it, so that FILE
// is either as it was or complete.
void writeOutput(const std::string& file, const std::string& text) {
  const std::string temporary = file + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    // Pushes the buffered text out now, so that a full disk shows in the test below and not only
    // when the stream is destroyed, where it would go unnoticed.
    out.flush();
    if (!out) {
      // Taken before std::remove, which may set errno itself.
      const std::string reason = std::strerror(errno);
      std::remove(temporary.c_str());
      throw Failure(ExitStatus::kUsage, "cannot write " + file + ": " + reason);
    }
  }
  // The inner block has closed the temporary by now, and FILE itself is touched only here.
  if (std::rename(temporary.c_str(), file.c_str()) != 0) {
    const std::string reason = std::strerror(errno);
    std::remove(temporary.c_str());
    throw Failure(ExitStatus::kUsage, "cannot write " + file + ": " + reason);
  }
}

// The stored rules a file is compared with: those it names, and with
// `prune` every rule of a group it has.
struct StoredRules {
  // `entries` is what the diff compares; `loaded` keeps the rules themselves under their stored
  // names, for applyChange to stage on and commit.
  std::map<std::string, LoadedRule> loaded;
  std::vector<RuleEntry> entries;
};

// A rule's group is known only once it is loaded. Without `prune`, a rule the file does not name
// is skipped unloaded; with it, every rule is loaded, then dropped if neither its name nor its
// group is in the file. Say the file has A in group G, renamed from B: the names are A and B, the
// groups just G. A stored C in G is kept only with `prune`; a stored D in group H is dropped
// either way.
StoredRules loadStored(cim::CIMClient& client, const std::vector<RuleEntry>& wanted, bool prune) {
  std::set<std::string> names;
  std::set<std::string> groups;
  for (const RuleEntry& rule : wanted) {
    names.insert(rule.name);
    if (!rule.renamedFrom.empty()) names.insert(rule.renamedFrom);
    groups.insert(rule.group);
  }
  StoredRules stored;
  for (const cim::CIMObjectPath& path : listRulePaths(client)) {
    const std::string name = storedName(path);
    if (!prune && !names.count(name)) continue;
    LoadedRule loaded = loadRuleAt(client, path);
    if (!names.count(name) && !groups.count(loaded.group)) continue;
    // Must come before the emplace, which moves the rule out of `loaded`.
    stored.entries.push_back(entryOf(*loaded.rule, loaded.group));
    stored.loaded.emplace(name, std::move(loaded));
  }
  return stored;
}

// Sets all six settings, changed or not. Name and group are not among them: the callers deal with
// those.
void stageSettings(PolicyRule& rule, const RuleEntry& entry) {
  rule.SetComments(cim::String(entry.description));
  rule.SetEnabled(entry.enabled);
  rule.SetConditionListType(entry.conditionListType);
  rule.SetSequencedActions(entry.sequencedActions);
  rule.SetExecutionStrategy(entry.executionStrategy);
  rule.SetPolicyDecisionStrategy(entry.decisionStrategy);
}

// parseOperator splits the file's operator into a condition type and a negation flag, which the
// library takes separately. The result is false when the library refuses the condition;
// stageAction works the same way for actions.
bool stageCondition(PolicyRule& rule, const ConditionEntry& c, bool add) {
  const Comparison comparison = parseOperator(c.op);
  const cim::String name(c.name);
  if (add) {
    return rule.AddCondition(name, cim::String(c.instance), cim::String(c.variable),
                             cim::String(c.value), comparison.conditionType, c.group,
                             cim::Bool(comparison.negated));
  }
  return rule.ModifyCondition(name, cim::String(c.instance), cim::String(c.variable),
                              cim::String(c.value), comparison.conditionType, c.group,
                              cim::Bool(comparison.negated));
}

bool stageAction(PolicyRule& rule, const ActionEntry& a, bool add) {
  const cim::String name(a.name);
  if (add) return rule.AddAction(name, cim::Bool(a.log), a.order);
  return rule.ModifyAction(name, cim::Bool(a.log), a.order);
}

// The names looked up come from a diff against these same lists, so a miss is an internal failure
// and not a user's error. The reference points into `members` and must not outlive it.
template <class Entry>
const Entry& member(const std::vector<Entry>& members, const std::string& name) {
  for (const Entry& entry : members) {
    if (entry.name == name) return entry;
  }
  throw Failure(ExitStatus::kInternal, "member " + quote(name) + " missing from the file");
}

// Stages on the loaded `rule` what `change` lists, with the values of `entry`.
void stageChange(PolicyRule& rule, const RuleEntry& entry, const RuleChange& change) {
  stageSettings(rule, entry);
  for (const MemberChange& m : change.members) {
    const bool isCondition = std::strcmp(m.kind, "condition") == 0;
    const cim::String name(m.name);
    bool staged = false;
    // Removal is handled first because a removed member is not in `entry`, where member() would
    // fail to find it.
    if (m.change == Change::kRemoved) {
      staged = isCondition ? rule.DeleteCondition(name) : rule.DeleteAction(name);
    } else if (isCondition) {
      staged = stageCondition(rule, member(entry.conditions, m.name), m.change == Change::kAdded);
    } else {
      staged = stageAction(rule, member(entry.actions, m.name), m.change == Change::kAdded);
    }
    // Thrown before applyChange reaches commitRule, so nothing of this rule's change is written.
    if (!staged) {
      throw Failure(ExitStatus::kInternal, std::string("the library refused to stage ") + m.kind +
                                               " " + quote(m.name) + " of rule " +
                                               quote(entry.name));
    }
  }
}

void createRule(Context& context, const RuleEntry& entry) {
  PolicyRule rule{cim::String(entry.group)};
  // The commit's reload, like every load of policyctl, reads only this rule.
  rule.m_memberLoading = PolicyRule::kTraverseAssociations;
  // The file holds whole names; SetName would put the group in front, as the create command does
  // without --real-name.
  rule.SetRealName(cim::String(entry.name), false);
  stageSettings(rule, entry);
  for (const ConditionEntry& c : entry.conditions) stageCondition(rule, c, true);
  for (const ActionEntry& a : entry.actions) stageAction(rule, a, true);
  commitRule(rule, context, entry.name);
}

bool groupChanges(const RuleChange& change) {
  for (const FieldChange& f : change.fields) {
    if (f.field == "group") return true;
  }
  return false;
}

void deleteRule(Context& context, LoadedRule& loaded, const std::string& name) {
  // This only marks the rule; the commit that follows deletes it from the repository.
  loaded.rule->DeleteRule();
  commitRule(*loaded.rule, context, name);
}

// Carries out one change: each rule is committed once, except a rule whose
// group changes, which the library can only create anew: a rename to
// another group creates the new rule and then deletes the old one, a rule
// that keeps its name is deleted and then created.
void applyChange(Context& context, StoredRules& stored, const RuleEntry* entry,
                 const RuleChange& change) {
  // An added rule has no stored counterpart, so this returns before the lookup in stored.loaded,
  // where at() throws for an unknown name. `entry` is null for a removed rule, whose branch does
  // not use it.
  if (change.change == Change::kAdded) {
    createRule(context, *entry);
    return;
  }
  const bool renamed = !change.renamedFrom.empty();
  // The stored rule is still under its old name: when B becomes A, renamedFrom is B and name is A,
  // so the lookup needs B.
  const std::string& source = renamed ? change.renamedFrom : change.name;
  LoadedRule& loaded = stored.loaded.at(source);
  if (change.change == Change::kRemoved) {
    deleteRule(context, loaded, change.name);
  } else if (groupChanges(change) && renamed) {
    // The two names differ, so both rules can exist for a moment; if the create throws, the old
    // rule has not been touched.
    createRule(context, *entry);
    deleteRule(context, loaded, source);
  } else if (groupChanges(change)) {
    // Here the name stays the same, so the old rule has to go before the new one can take it.
    deleteRule(context, loaded, change.name);
    createRule(context, *entry);
  } else {
    stageChange(*loaded.rule, *entry, change);
    // With the mark the stored rule is replaced under the new name, its
    // members created again under the new instance.
    if (renamed) loaded.rule->SetRealName(cim::String(change.name), true);
    commitRule(*loaded.rule, context, change.name);
  }
}

struct ExportArguments {
  std::vector<std::string> rules;
  std::string file;
};

void exportRules(Context& context, const ExportArguments& a) {
  cim::CIMClient& client = context.client();
  std::vector<RuleEntry> entries;
  if (a.rules.empty()) {
    for (const cim::CIMObjectPath& path : listRulePaths(client)) {
      const LoadedRule loaded = loadRuleAt(client, path);
      entries.push_back(entryOf(*loaded.rule, loaded.group));
    }
  } else {
    // The set drops repeated names and sorts the rest: "b a b" exports a, then b. A name that is
    // not stored makes loadRule throw.
    for (const std::string& name : std::set<std::string>(a.rules.begin(), a.rules.end())) {
      const LoadedRule loaded = loadRule(client, name);
      entries.push_back(entryOf(*loaded.rule, loaded.group));
    }
  }
  // The whole text is built before any of it is output, so a rule that fails to load leaves an
  // existing FILE as it was.
  const std::string text = writeRuleSet(entries);
  if (a.file.empty() || a.file == "-") {
    context.out() << text;
  } else {
    writeOutput(a.file, text);
  }
}

struct ApplyArguments {
  std::string file;
  bool prune = false;
};

void printOutcome(Context& context, const std::vector<RuleChange>& changes) {
  if (context.format() == OutputFormat::kJson) {
    context.out() << compactJson(changesToJson(changes)) << '\n';
  } else {
    printChanges(context.out(), changes, colourWanted());
  }
}

// Takes the same steps as applyRules up to the list of changes and then only prints it, so that it
// shows what apply would do.
void diffRules(Context& context, const ApplyArguments& a) {
  const std::vector<RuleEntry> wanted = readRuleSet(readInput(a.file), a.file);
  cim::CIMClient& client = context.client();
  const StoredRules stored = loadStored(client, wanted, a.prune);
  const std::vector<RuleChange> changes = diffRuleSets(stored.entries, wanted, a.prune);
  printOutcome(context, changes);
  if (!changes.empty()) context.setStatus(ExitStatus::kDifferent);
}

void applyRules(Context& context, const ApplyArguments& a) {
  const std::vector<RuleEntry> wanted = readRuleSet(readInput(a.file), a.file);
  cim::CIMClient& client = context.client();
  StoredRules stored = loadStored(client, wanted, a.prune);
  const std::vector<RuleChange> changes = diffRuleSets(stored.entries, wanted, a.prune);
  // The pointers lead into `wanted`, which must stay unmodified until the loop ends. A change for
  // a rule that only the repository has finds no entry here and passes a null pointer.
  std::map<std::string, const RuleEntry*> wantedByName;
  for (const RuleEntry& rule : wanted) wantedByName.emplace(rule.name, &rule);
  // A new rule's instance would be written before a missing member or
  // association class showed: look for them all before the first write.
  if (!changes.empty()) requirePolicyClasses(client);
  // Each change is carried out in the order of the diff. When one throws, the rules committed
  // before it stay changed and the outcome is not printed.
  for (const RuleChange& change : changes) {
    const auto it = wantedByName.find(change.name);
    applyChange(context, stored, it == wantedByName.end() ? nullptr : it->second, change);
  }
  printOutcome(context, changes);
}

void addFileOptions(CLI::App& command, ApplyArguments& a, const char* pruneHelp) {
  command.add_option("FILE", a.file, "The rule-set file (- for standard input)")->required();
  command.add_flag("--prune", a.prune, pruneHelp);
}

}  // namespace

// The options and callbacks refer to the argument structs after this function has returned, so the
// registry holds the structs instead of local variables. export and diff are registered as
// reading, apply as editing.
void addRuleSetCommands(CommandRegistry& registry) {
  ExportArguments& exported = registry.hold<ExportArguments>();
  CLI::App* exportCommand = registry.add(
      "export",
      "Write the namespace's rules (or those named) as a rule-set file: JSON, every field, "
      "in a stable order.",
      CommandRegistry::Access::kReads,
      [&exported](Context& context) { exportRules(context, exported); });
  exportCommand->add_option("RULE", exported.rules, "Export only these rules");
  exportCommand->add_option("-o,--file", exported.file, "Write to FILE instead of standard output");

  ApplyArguments& diff = registry.hold<ApplyArguments>();
  CLI::App* diffCommand = registry.add(
      "diff",
      "Show what apply FILE would change, field by field. Exit status 0: nothing; 1: "
      "something would change.",
      CommandRegistry::Access::kReads, [&diff](Context& context) { diffRules(context, diff); });
  addFileOptions(*diffCommand, diff,
                 "Also show the deletes of apply --prune: the rules of the file's groups it lacks");

  ApplyArguments& apply = registry.hold<ApplyArguments>();
  CLI::App* applyCommand = registry.addEditing(
      "apply",
      "Make the stored rules what FILE says: add, change (and with --prune delete) rules, "
      "conditions and actions; each rule committed once.",
      [&apply](Context& context) { applyRules(context, apply); });
  addFileOptions(*applyCommand, apply,
                 "Also delete the rules of the file's groups that the file lacks (never others)");
}

}  // namespace policyctl
