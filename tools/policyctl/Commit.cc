/*
 * Commits one rule and turns a false result into a Failure. Inside a transaction the commit is a
 * plain call, since finishEditing makes it durable later. Otherwise it runs under an
 * InterruptDeferral, which is told how it ended.
 */
#include "Commit.h"

#include <exception>

#include "ErrorMapping.h"
#include "Failure.h"
#include "InterruptDeferral.h"

namespace policyctl {
namespace {

void commitOnce(PolicyRule& rule, cim::CIMClient& client, const std::string& ruleName) {
  if (!rule.CommitRuleObject(&client)) {
    throw Failure(ExitStatus::kCommitIncomplete,
                  "the commit of rule " + quote(ruleName) +
                      " did not complete: the library stopped at a member it could not "
                      "write; see what is stored with show");
  }
}

}  // namespace

void commitRule(PolicyRule& rule, Context& context, const std::string& ruleName) {
  commitRuleThrough(rule, context, context.client(), ruleName);
}

void commitRuleThrough(PolicyRule& rule, Context& context, cim::CIMClient& client,
                       const std::string& ruleName) {
  if (context.inTransaction()) {
    commitOnce(rule, client, ruleName);
    return;
  }
  InterruptDeferral deferral("the commit of rule " + quote(ruleName));
  try {
    commitOnce(rule, client, ruleName);
  } catch (...) {
    // The deferral gets the message with the password scrubbed; the caller still gets the original
    // exception.
    deferral.failed(describeFailure(std::current_exception(), context.password()).what());
    throw;
  }
  deferral.finish();
}

}  // namespace policyctl
