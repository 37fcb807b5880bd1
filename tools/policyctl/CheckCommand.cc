// The check command: finds what interrupted commands left behind in the
// namespace (StoreCheck.h) and, with --repair, repairs it.

#include <exception>

#include <vela/cim/CIMValue.h>

#include "CommandRegistry.h"
#include "Failure.h"
#include "Json.h"
#include "StoreCheck.h"
#include "Table.h"

namespace policyctl {
namespace {

// These words appear in the table's KIND column and in the JSON, so changing one changes what
// scripts read. The return after the switch covers a value outside the enumerators.
const char* kindName(FindingKind kind) {
  switch (kind) {
    case FindingKind::kOrphan:
      return "orphan";
    case FindingKind::kDanglingAssociation:
      return "dangling-association";
    case FindingKind::kNoRule:
      return "no-rule";
    case FindingKind::kDuplicate:
      return "duplicate";
  }
  return "";
}

// Used for the table's REPAIR column and the JSON field "action"; it names the planned repair,
// whether or not it is carried out.
const char* actionName(RepairAction action) {
  switch (action) {
    case RepairAction::kAdopt:
      return "adopt";
    case RepairAction::kRemove:
      return "remove";
    case RepairAction::kRemoveMemberAndAssociation:
      return "remove-member-and-association";
  }
  return "";
}

std::string memberWord(const Finding& f) {
  return f.memberKind == MemberKind::kCondition ? "condition" : "action";
}

// `memberWord` followed by the quoted name, e.g. condition "cpu".
std::string memberNamed(const Finding& f) { return memberWord(f) + " " + quote(f.member); }

// Returns a clause without a capital or a full stop, because repairOf also places it in
// parentheses inside a sentence.
std::string problemOf(const Finding& f) {
  switch (f.kind) {
    case FindingKind::kOrphan:
      // The wording here follows `shadowed`, while repairOf follows `action`; the two texts fit
      // together only if a shadowed orphan is one to remove and any other is one to adopt.
      if (f.shadowed) {
        return "no rule loads it; rule " + quote(f.rule) + " already has a " + memberWord(f) +
               " of this name";
      }
      return "no rule loads it; its rule " + quote(f.rule) + " exists";
    case FindingKind::kDanglingAssociation:
      // Both missing must be tested first, or the next test would report the rule alone. The last
      // return takes it that the member is missing when the rule is not.
      if (f.ruleMissing && f.memberMissing) {
        return "its rule and its " + memberWord(f) + " are missing";
      }
      if (f.ruleMissing) return "its rule is missing";
      return "its " + memberWord(f) + " is missing";
    case FindingKind::kNoRule:
      return "no rule loads it and there is no rule " + quote(f.rule);
    case FindingKind::kDuplicate:
      return "rule " + quote(f.rule) + " already loads another " + memberWord(f) +
             " of this name; the loader drops this one";
  }
  return "";
}

// Fixed text, not read back from the association that was created; it has to change together with
// the defaults the repair writes.
std::string defaultValues(const Finding& f) {
  return f.memberKind == MemberKind::kCondition ? "GroupNumber 0, ConditionNegated false"
                                                : "ActionOrder 0";
}

// What the repair does, as a sentence in the past tense.
std::string repairOf(const Finding& f) {
  switch (f.kind) {
    case FindingKind::kOrphan:
      if (f.action == RepairAction::kAdopt) {
        return "Adopted " + memberNamed(f) + " into rule " + quote(f.rule) +
               ": created its association with the default values " + defaultValues(f) + ".";
      }
      return "Removed the orphan " + memberNamed(f) + ": rule " + quote(f.rule) +
             " already has one of this name.";
    case FindingKind::kDanglingAssociation:
      // With the rule missing this gives, for example: Removed the association of condition "cpu"
      // to rule "r1" (its rule is missing).
      return "Removed the association of " + memberNamed(f) + " to rule " + quote(f.rule) + " (" +
             problemOf(f) + ").";
    case FindingKind::kNoRule:
      return "Removed " + memberNamed(f) + " of the missing rule " + quote(f.rule) + ".";
    case FindingKind::kDuplicate:
      // The member goes along with its association only for this action; otherwise other
      // associations still refer to it, and just the surplus association is removed.
      if (f.action == RepairAction::kRemoveMemberAndAssociation) {
        return "Removed the duplicate " + memberNamed(f) + " of rule " + quote(f.rule) +
               " and its association; the one the loader keeps stays.";
      }
      return "Removed the duplicate association of " + memberNamed(f) + " to rule " +
             quote(f.rule) + "; the " + memberWord(f) +
             " stays for the other associations that refer to it.";
  }
  return "";
}

std::string pathText(const cim::CIMObjectPath& path) { return path.toString().toStdString(); }

// Writes one complete object, so the caller must have an array open.
void writeFindingJson(JsonWriter& json, const Finding& f, bool done) {
  json.beginObject();
  json.field("kind", kindName(f.kind));
  json.field("memberKind", memberWord(f));
  json.field("class", findingClass(f));
  json.field("path", pathText(f.path));
  json.key("keys");
  json.beginObject();
  // Key values are converted to text whatever their CIM type.
  for (const cim::CIMProperty& key : f.path.getKeys()) {
    json.field(key.getName().toString().toStdString(), key.getValue().toString().toStdString());
  }
  json.endObject();
  json.field("rule", f.rule);
  json.field("member", f.member);
  // Written even when nothing is missing, as an empty array, so readers can rely on the key.
  json.key("missing");
  json.beginArray();
  if (f.ruleMissing) json.value("rule");
  if (f.memberMissing) json.value("member");
  json.endArray();
  json.field("problem", problemOf(f));
  json.field("action", actionName(f.action));
  // The sentence is in the past tense even for a repair that was not made; `done` is what tells
  // the two apart.
  json.field("repair", repairOf(f));
  json.field("done", done);
  json.endObject();
}

// `done[i]`: whether the repair of `findings[i]` was carried out.
void printJson(std::ostream& out, const std::string& nameSpace, bool repair,
               const std::vector<Finding>& findings, const std::vector<bool>& done) {
  // `done` must have an entry for each finding, since one index serves both.
  JsonWriter json(out);
  json.beginObject();
  json.field("namespace", nameSpace);
  json.field("repair", repair);
  json.key("findings");
  json.beginArray();
  for (std::size_t i = 0; i < findings.size(); ++i) writeFindingJson(json, findings[i], done[i]);
  json.endArray();
  json.endObject();
  out << '\n';
}

void printTable(std::ostream& out, const std::string& nameSpace,
                const std::vector<Finding>& findings) {
  if (findings.empty()) {
    out << "No problems in namespace " << nameSpace << ".\n";
    return;
  }
  out << findings.size() << (findings.size() == 1 ? " problem" : " problems") << " in namespace "
      << nameSpace << ":\n";
  Table table({"KIND", "RULE", "MEMBER", "PROBLEM", "REPAIR", "PATH"});
  for (const Finding& f : findings) {
    table.addRow({kindName(f.kind), f.rule, memberNamed(f), problemOf(f), actionName(f.action),
                  pathText(f.path)});
  }
  table.print(out);
}

// Finds the problems, shows them, optionally repairs them and sets the exit status. Text output is
// written as the work proceeds; JSON is a single document that includes the `done` flags, so it
// has to wait until the repair has ended.
void runCheck(Context& context, bool repair) {
  cim::CIMClient& client = context.client();
  const std::string nameSpace = client.getNameSpace().toStdString();
  const std::vector<Finding> findings = checkStore(client);
  const bool json = context.format() == OutputFormat::kJson;
  std::ostream& out = context.out();
  if (!json) {
    printTable(out, nameSpace, findings);
    if (!findings.empty() && !repair) out << "policyctl check --repair repairs them.\n";
  }
  // One flag per finding, in the same order; without --repair they all stay false.
  std::vector<bool> done(findings.size(), false);
  if (repair && !findings.empty()) {
    if (!json) out << "\nRepairing:\n";
    try {
      repairStore(client, findings, [&](const Finding& f) {
        // The index comes from the address, so repairStore must pass back the very elements of
        // `findings`, not copies: a reference to the third element sets done[2].
        done[static_cast<std::size_t>(&f - findings.data())] = true;
        // Flushed line by line, so the repairs already reported stay visible if the process dies
        // during a later one.
        if (!json) out << repairOf(f) << '\n' << std::flush;
      });
    } catch (...) {
      // Scripts learn which repairs were made before the failure.
      if (json) printJson(out, nameSpace, repair, findings, done);
      // Rethrowing skips the printJson and setStatus below, so the document is written once and
      // the caller decides how the failure is reported.
      throw;
    }
  }
  if (json) printJson(out, nameSpace, repair, findings, done);
  // Set after a successful repair too: the status says that problems were found, not that they
  // remain. A following run that finds nothing leaves it unset.
  if (!findings.empty()) context.setStatus(ExitStatus::kProblemsFound);
}

}  // namespace

void addCheckCommand(CommandRegistry& registry) {
  // Lives in the registry because the parser writes it and the callback reads it after this
  // function has returned.
  bool& repair = registry.hold<bool>();
  CLI::App* check = registry.add(
      "check",
      "Find what interrupted commands left behind: conditions and actions no rule loads, "
      "associations whose rule or member is missing, members of rules that do not exist, "
      "and duplicate member names of a rule. Exit status 11 when something is found.",
      CommandRegistry::Access::kReads, [&repair](Context& context) {
        // The command is registered as one that reads, so a plain check runs directly and only
        // --repair goes through runEditing.
        if (!repair) {
          runCheck(context, false);
          return;
        }
        // A repair writes: one transaction on a store that has them.
        CommandRegistry::runEditing([](Context& c) { runCheck(c, true); }, context);
      });
  check->add_flag("--repair", repair,
                  "Repair what is found: adopt orphans of existing rules, remove the rest; "
                  "safe to run again after an interruption");
}

}  // namespace policyctl
