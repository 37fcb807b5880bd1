#ifndef POLICYCTL_RULESETFILE_H
#define POLICYCTL_RULESETFILE_H

#include <vela/policy/PolicyRule.h>

#include <string>
#include <vector>

#include "JsonText.h"
#include "RuleView.h"

namespace policyctl {

// A rule set as a file: every field of each rule, condition and action, in
// the file's own names (tools/policyctl/README.md, "Rule-set files").
// Strings hold bytes as the server stores them.

// A rule set holds what `show` shows of each rule, byte for byte.
using ConditionEntry = ConditionView;
using ActionEntry = ActionView;

struct RuleEntry : RuleView {
  // Read from a file only, never written: the stored rule this one is to be
  // made from by a rename, when no rule of this name is stored. Empty: none.
  std::string renamedFrom;
};

// The version of the file format that writeRuleSet writes and readRuleSet
// reads. A file of another version is refused.
constexpr int kRuleSetFormatVersion = 1;

// The document of `rules`: {"formatVersion": 1, "rules": [...]}, rules and
// their members in byte order of their names, two-space indent, one field
// per line, ending in a newline. Equal rule sets give equal bytes.
std::string writeRuleSet(std::vector<RuleEntry> rules);

// One rule as the file writes it (members in the order given; renamedFrom
// is not written).
OrderedJson ruleToJson(const RuleEntry& rule);

// The rules of the document `text`, read from `source` (a file name, for
// messages), checked completely before anything is returned.
// Throws: Failure kUsage with one line naming the place, "SOURCE:LINE:COLUMN:
// ..." for text that is not JSON, "SOURCE: POINTER: ..." (a JSON pointer)
// for an unknown or missing field, a value of the wrong type or out of
// range, an unknown operator, an empty name, a rule or member name given
// twice, a renamedFrom that names a rule of the file or is given twice, or a
// format version other than kRuleSetFormatVersion.
std::vector<RuleEntry> readRuleSet(const std::string& text, const std::string& source);

// The entry of `rule`, stored under `group`, read from its fields (not from
// the listings, so that every byte is kept).
// Throws: Failure kInternal for a condition whose stored condition type is
// none of the three comparisons, which a file cannot express.
RuleEntry entryOf(const PolicyRule& rule, const std::string& group);

}  // namespace policyctl

#endif
