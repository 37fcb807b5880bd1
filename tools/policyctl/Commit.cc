#include "Commit.h"

#include "Failure.h"
#include "PolicyClasses.h"

namespace policyctl {

void commitRule(PolicyRule& rule, cim::CIMClient& client, const std::string& ruleName) {
  requirePolicyClasses(client);
  commitRuleAsChecked(rule, client, ruleName);
}

void commitRuleAsChecked(PolicyRule& rule, cim::CIMClient& client, const std::string& ruleName) {
  if (!rule.CommitRuleObject(&client)) {
    throw Failure(ExitStatus::kCommitIncomplete,
                  "the commit of rule " + quote(ruleName) +
                      " did not complete: the library stopped at a member it could not "
                      "write; see what is stored with show");
  }
}

}  // namespace policyctl
