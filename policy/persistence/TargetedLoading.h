#ifndef VELA_POLICY_PERSISTENCE_TARGETEDLOADING_H
#define VELA_POLICY_PERSISTENCE_TARGETEDLOADING_H

// The load of one rule's members through the association operations
// (PolicyRule::kTraverseAssociations).

#include <vela/cim/CIMClient.h>

class PolicyRule;

namespace loading {

enum class Members { kConditions, kActions };

// Fills the rule's (emptied) map of `members` from References of the rule's
// instance and Associators to the members, filing each association as the
// default loader does (its GroupComponent must equal the rule's path; the
// first of two members of one name stays), with its path without the host
// the server gave it. Returns false, having sent nothing that changed the
// rule, when the default loader is to run instead: the rule does not ask for
// this load, or the server answered CIM_ERR_NOT_SUPPORTED (the rule then
// keeps the default loader).
// Throws: what the client throws; the map then holds what was filed.
bool traverseMembers(PolicyRule& rule, cim::CIMClient& client, Members members);

}  // namespace loading

#endif
