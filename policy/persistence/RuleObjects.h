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

// What a rule instance has on the server: every association whose
// GroupComponent is the rule's path (in enumeration order, with the known
// ones the server did not list), and every member instance that belongs to
// the rule (keyed under its name and system, or the PartComponent of one of
// those associations, or known) and that no association of another rule
// refers to. `ruleName` names the rule when its path carries no
// PolicyRuleName key.
//
// Requests: one enumeration of names per association class and per member
// class.
// Throws: what the client throws.
struct RuleObjects {
  cim::CIMObjectPath rulePath;
  std::vector<cim::CIMObjectPath> conditionAssociations;
  std::vector<cim::CIMObjectPath> actionAssociations;
  std::vector<cim::CIMObjectPath> members;
};
RuleObjects findRuleObjects(cim::CIMClient& client, const cim::CIMObjectPath& rulePath,
                            const cim::String& ruleName, const KnownObjects& known);

// Deletes the associations, then the member instances, then the rule
// instance. Deleting what is already gone counts as done, and the rule
// instance goes last, so a removal cut off at any request is completed by
// running it again.
// Requests: one delete per object.
// Throws: what the client throws.
void removeRuleObjects(cim::CIMClient& client, const RuleObjects& objects);

}  // namespace persistence

#endif
