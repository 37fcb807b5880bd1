#ifndef POLICYCTL_COMMIT_H
#define POLICYCTL_COMMIT_H

#include <string>

#include <vela/cim/CIMClient.h>
#include <vela/policy/PolicyRule.h>

namespace policyctl {

// Commits every staged edit of `rule` with one CommitRuleObject, once
// requirePolicyClasses has found every policy class in the namespace.
// Throws: Failure kServer before anything is written when a class is
// missing; Failure kCommitIncomplete naming `ruleName` when the commit
// returns false; what the library and the client throw.
void commitRule(PolicyRule& rule, cim::CIMClient& client, const std::string& ruleName);

// As commitRule, without looking for the classes: for a caller that did.
void commitRuleAsChecked(PolicyRule& rule, cim::CIMClient& client, const std::string& ruleName);

}  // namespace policyctl

#endif
