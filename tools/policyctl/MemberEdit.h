#ifndef POLICYCTL_MEMBEREDIT_H
#define POLICYCTL_MEMBEREDIT_H

#include <functional>
#include <string>

#include <vela/policy/PolicyRule.h>

#include "Context.h"

namespace policyctl {

// What an edit of one condition or action needs to refuse or to report.
struct MemberEdit {
  enum Kind { kAdd, kChange, kDelete };
  Kind kind;
  const char* memberKind;  // "condition" or "action"
  std::string rule;
  std::string member;
  // The rule's by-name editing operation; false means refused.
  std::function<bool(PolicyRule&)> apply;
  // The line reported on success, e.g. "Added condition "cpu" to rule "web"."
  std::string done;
};

// Loads the rule, applies the edit, commits it and reports it. A delete of
// a member the rule does not load removes the member's instance when a
// delete cut off before it left that behind, and reports the delete.
// Throws: Failure kNotFound for an unknown rule, or a change or delete
// naming an absent member; Failure kAlreadyExists for an add naming a present member
// (also one marked deleted); what commitRule throws.
void runMemberEdit(Context& context, const MemberEdit& edit);

}  // namespace policyctl

#endif
