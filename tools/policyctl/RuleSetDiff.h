#ifndef POLICYCTL_RULESETDIFF_H
#define POLICYCTL_RULESETDIFF_H

#include <ostream>
#include <string>
#include <vector>

#include "JsonText.h"
#include "RuleSetFile.h"

namespace policyctl {

enum class Change { kAdded, kRemoved, kChanged };

// One field that differs, with its values as the file writes them (a
// string, a number, a boolean, or {"base64": ...}); `before` is null for an
// added rule or member.
struct FieldChange {
  std::string field;
  OrderedJson before;
  OrderedJson after;
};

struct MemberChange {
  Change change;
  const char* kind;  // "condition" or "action"
  std::string name;
  std::vector<FieldChange> fields;  // every field of an added member; none for a removed one
};

struct RuleChange {
  Change change;
  std::string name;
  // A changed rule made by renaming this stored rule (its fields compared
  // with those of this one); empty: none.
  std::string renamedFrom;
  std::vector<FieldChange> fields;    // as MemberChange::fields
  std::vector<MemberChange> members;  // conditions, then actions, each in name order
};

// What turns `stored` into `wanted`: every rule of `wanted` that is absent
// from `stored` (added) or differs from it (changed), and, with `prune`,
// every rule of `stored` in a group that some rule of `wanted` has and that
// `wanted` lacks (removed). A rule of `wanted` with renamedFrom that is not
// stored while that one is, is that one renamed (changed, compared with it;
// it is not removed). Rules of `stored` outside these are never touched. In
// byte order of rule names.
std::vector<RuleChange> diffRuleSets(const std::vector<RuleEntry>& stored,
                                     const std::vector<RuleEntry>& wanted, bool prune);

// The changes for people: one line per rule and member ("+" added, "-"
// removed, "~" changed, with "(renamed from ...)") and one per field ("field: old -> new"), or
// "No changes." when there are none. `colour` adds ANSI colours.
void printChanges(std::ostream& out, const std::vector<RuleChange>& changes, bool colour);

// The changes as the JSON object {"changed": bool, "rules": [{"name",
// "change": "added"|"removed"|"changed", "renamedFrom" (for a rename), "fields": [{"field", "old",
// "new"}], "conditions": [{"name", "change", "fields"}], "actions": [...]}]}.
OrderedJson changesToJson(const std::vector<RuleChange>& changes);

// Whether colour suits `out`'s terminal: standard output is a terminal and
// NO_COLOR is unset or empty.
bool colourWanted();

}  // namespace policyctl

#endif
