#ifndef VELA_POLICY_PERSISTENCE_RULEOBJECTS_H
#define VELA_POLICY_PERSISTENCE_RULEOBJECTS_H

// Removing everything a rule instance has on the server, found on the
// server rather than in the rule's maps: members another front end added
// since the load, members the loader dropped as a duplicate name, members
// whose create went without an answer. What memory holds is only added to
// what the server shows.

#include <vector>

#include <vela/cim/CIMClient.h>
#include <vela/cim/CIMObjectPath.h>
#include <vela/cim/String.h>

namespace persistence {

// Paths the rule object knows besides what the server shows: its members'
// instances and associations.
struct KnownObjects {
  std::vector<cim::CIMObjectPath> associations;
  std::vector<cim::CIMObjectPath> members;
};

// Deletes, in this order, every association whose GroupComponent is
// `rulePath`, then every member instance that belongs to the rule (keyed
// under its name and system, or the PartComponent of one of those
// associations) and that no association of another rule refers to, then
// the rule instance itself. `ruleName` names the rule when its path carries
// no PolicyRuleName key. Deleting what is already gone counts as done, and
// the rule instance goes last, so a removal cut off at any request is
// completed by running it again.
//
// Requests: one enumeration of names per association class and per member
// class, then one delete per object found.
// Throws: what the client throws.
void removeRuleObjects(cim::CIMClient& client, const cim::CIMObjectPath& rulePath,
                       const cim::String& ruleName, const KnownObjects& known);

}  // namespace persistence

#endif
