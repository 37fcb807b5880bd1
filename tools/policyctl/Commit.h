#ifndef POLICYCTL_COMMIT_H
#define POLICYCTL_COMMIT_H

#include <string>

#include <vela/policy/PolicyRule.h>

#include "Context.h"

namespace policyctl {

// Commits every staged edit of `rule` with one CommitRuleObject through
// context.client(). A command that creates a rule looks for the policy
// classes first (requirePolicyClasses): every other command has read the
// classes it writes before its first write.
//
// Inside the command's transaction (an embedded store) the commit is part of
// it: nothing is durable until Context::finishEditing. Without one (a CIMOM)
// its requests stand alone, so SIGINT and SIGTERM are deferred until the
// commit has finished (InterruptDeferral): the rule is then written whole and
// the command ends with Failure kInterrupted or kTerminated.
// Throws: Failure kCommitIncomplete naming `ruleName` when the commit
// returns false; Failure kInterrupted / kTerminated as above; what the
// library and the client throw.
void commitRule(PolicyRule& rule, Context& context, const std::string& ruleName);

// As commitRule, through `client` (context.client() or a handle over it).
void commitRuleThrough(PolicyRule& rule, Context& context, cim::CIMClient& client,
                       const std::string& ruleName);

// As commitRule, without looking for the classes: for a caller that did.
void commitRuleAsChecked(PolicyRule& rule, cim::CIMClient& client, const std::string& ruleName);

}  // namespace policyctl

#endif
