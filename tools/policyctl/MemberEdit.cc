/*
 * Runs one edit of a rule member from loading to report: the edit is applied in memory, committed,
 * and only then printed, so a failed commit reports no success.
 */
#include "MemberEdit.h"

#include "Commit.h"
#include "Failure.h"
#include "Leftovers.h"
#include "RuleLookup.h"
#include "RuleOutput.h"
#include "RuleView.h"

namespace policyctl {

void runMemberEdit(Context& context, const MemberEdit& edit) {
  cim::CIMClient& client = context.client();
  LoadedRule loaded = loadRule(client, edit.rule);
  if (!edit.apply(*loaded.rule)) {
    const std::string member = std::string(edit.memberKind) + " " + quote(edit.member);
    // A refused delete may be the rerun of one that was cut off. Removing the leftover instance
    // then completes it, and nothing is left to commit.
    if (edit.kind == MemberEdit::kDelete &&
        removeLeftoverMember(client, *loaded.rule, edit.memberKind, edit.member)) {
      printChange(context.out(), context.format(), edit.done, viewOf(*loaded.rule, loaded.group));
      return;
    }
    if (edit.kind == MemberEdit::kAdd) {
      throw Failure(ExitStatus::kAlreadyExists,
                    member + " already exists in rule " + quote(edit.rule));
    }
    // Reached by a refused change, and by a refused delete that found no leftover.
    throw Failure(ExitStatus::kNotFound, "no " + member + " in rule " + quote(edit.rule));
  }
  commitRule(*loaded.rule, context, edit.rule);
  printChange(context.out(), context.format(), edit.done, viewOf(*loaded.rule, loaded.group));
}

}  // namespace policyctl
