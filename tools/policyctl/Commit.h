#ifndef POLICYCTL_COMMIT_H
#define POLICYCTL_COMMIT_H

#include <string>

#include <vela/cim/CIMClient.h>
#include <vela/policy/PolicyRule.h>

namespace policyctl {

// Commits every staged edit of `rule` with one CommitRuleObject.
// Throws: Failure kCommitIncomplete naming `ruleName` when the commit
// returns false; what the library and the client throw.
void commitRule(PolicyRule& rule, cim::CIMClient& client, const std::string& ruleName);

}  // namespace policyctl

#endif
