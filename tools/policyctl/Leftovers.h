#ifndef POLICYCTL_LEFTOVERS_H
#define POLICYCTL_LEFTOVERS_H

#include <string>

#include <vela/cim/CIMClient.h>
#include <vela/policy/PolicyRule.h>

namespace policyctl {

// What a command cut off against a CIMOM (which has no transactions) can
// leave, and what running the same command again completes.

// Deletes the instance of the member `memberKind` ("condition" or
// "action") named `member` that is keyed under `rule` and that no
// association refers to: what a delete cut off between its association and
// its instance leaves (the loader no longer sees it). Returns whether there
// was one. Requests: one enumeration of names of the member class and of
// its association class, and the delete.
// Throws: what the client throws.
bool removeLeftoverMember(cim::CIMClient& client, const PolicyRule& rule,
                          const std::string& memberKind, const std::string& member);

// Whether `target` is what a rename of `source` to the target's name,
// cut off part-way, leaves: the same group, description and settings, and
// every member the two share equal in every field. A rename creates the new
// rule and its members before it deletes the old ones, so such a pair is
// completed by moving the members the target lacks and deleting the source.
bool continuesRename(const PolicyRule& source, const std::string& sourceGroup,
                     const PolicyRule& target, const std::string& targetGroup);

// Stages on `target` an add of every member of `source` it lacks, with all
// its values. Returns how many.
int stageMissingMembers(const PolicyRule& source, PolicyRule& target);

}  // namespace policyctl

#endif
