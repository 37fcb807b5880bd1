#ifndef VELA_POLICY_PERSISTENCE_MEMBERLOADING_H
#define VELA_POLICY_PERSISTENCE_MEMBERLOADING_H

// The association-to-member step shared by the rule's loader and the two
// result handlers: from one association instance of the rule, build the
// member it points to, apply the association's values (not as staged edits)
// and file it in the rule. A member whose name is already in the rule's map
// is released; the entry present stays.

#include <vela/cim/CIMClient.h>
#include <vela/cim/CIMInstance.h>
#include <vela/cim/CIMObjectPath.h>

class PolicyRule;

namespace loading {

// `relationPath` becomes the member's m_relationPath when it is not null.
// Throws: what the member's loading constructor throws; nothing is filed then.
void addConditionFrom(const cim::CIMInstance& association, const cim::CIMObjectPath& relationPath,
                      PolicyRule& rule, cim::CIMClient* client);
void addActionFrom(const cim::CIMInstance& association, const cim::CIMObjectPath& relationPath,
                   PolicyRule& rule, cim::CIMClient* client);

}  // namespace loading

#endif
