#ifndef POLICYCTL_RULELOOKUP_H
#define POLICYCTL_RULELOOKUP_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <vela/cim/CIMClient.h>
#include <vela/cim/CIMObjectPath.h>
#include <vela/policy/PolicyRule.h>

#include "RuleView.h"

namespace policyctl {

// A rule loaded from the server, with the group name it was stored under
// (the library does not read that back on load).
struct LoadedRule {
  std::unique_ptr<PolicyRule> rule;
  std::string group;
};

// The paths of every stored rule, sorted by PolicyRuleName
// (String::compareTo). Throws: what the client throws.
std::vector<cim::CIMObjectPath> listRulePaths(cim::CIMClient& client);

// The path of the stored rule whose PolicyRuleName is `name` (an exact,
// case-sensitive match), or a null path when there is none.
// Throws: what the client throws.
cim::CIMObjectPath findRulePath(cim::CIMClient& client, const std::string& name);

// Loads the rule at `path` with all its members, and its stored GroupName.
// The members come through the association operations (the rule keeps that
// for the reload of its commits), or, from a CIMOM without them, as the
// library loads them by default.
// Throws: what the client and the library throw.
LoadedRule loadRuleAt(cim::CIMClient& client, const cim::CIMObjectPath& path);

// Loads the rule named `name`.
// Throws: Failure kNotFound naming the rule and the namespace when there is
// none; what the client and the library throw.
LoadedRule loadRule(cim::CIMClient& client, const std::string& name);

// A summary of every stored rule, in the order of listRulePaths, from one
// bulk load of the namespace (LoadPolicyRules): a handful of requests however
// many rules there are. When a stored instance is damaged, the rules are
// loaded one by one instead: a rule that cannot be loaded because a stored
// instance of it is damaged is left out, and `warn` is called with a line
// naming the rule, the file and the instance. A damaged association, which
// the loading of every rule reads, is not left out that way.
// Throws: what the client and the library throw, other than
// DamagedInstanceException of an instance that is not an association.
std::vector<RuleSummary> summarizeRules(cim::CIMClient& client,
                                        const std::function<void(const std::string&)>& warn);

// Throws: Failure kAlreadyExists naming the rule when a rule named `name` is
// stored.
void requireNoRule(cim::CIMClient& client, const std::string& name);

}  // namespace policyctl

#endif
