#ifndef VELA_POLICY_RULESET_H
#define VELA_POLICY_RULESET_H

#include <memory>
#include <vector>

#include <vela/cim/CIMClient.h>

#include <vela/policy/Export.h>
#include <vela/policy/PolicyRule.h>

// Loading every rule of a namespace at once.

typedef std::vector<std::unique_ptr<PolicyRule>> PolicyRuleList;

// Every rule stored in the client's namespace, each with all its members,
// in the order the server enumerates the rule instances. Five requests
// whatever the namespace holds: one enumeration of instances per class
// (rules, conditions, actions, and the two association classes), joined in
// memory by the association's references. Each rule is what the loading
// constructor would give for its path (PolicyRule(group, path, client)),
// group being the rule's stored GroupName: the same members under the same
// names (of two associations to members of one name, the first in
// enumeration order wins), the same paths, the association paths included,
// and the same flags. A member that the enumeration did not deliver (one
// that is gone) is fetched alone, as that constructor fetches it, and its
// error is this call's. The rules keep `loading` for their later loads.
// The caller owns the rules.
// Throws: what the client throws (the rules built so far are released);
// nothing for a null client, which gives no rule.
VELA_POLICY_EXPORT PolicyRuleList LoadPolicyRules(
    cim::CIMClient* client, PolicyRule::MemberLoading loading = PolicyRule::kEnumerateAssociations);

#endif
