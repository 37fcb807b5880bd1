#ifndef POLICYCTL_STORECHECK_H
#define POLICYCTL_STORECHECK_H

#include <functional>
#include <string>
#include <vector>

#include <vela/cim/CIMClient.h>
#include <vela/cim/CIMObjectPath.h>

namespace policyctl {

// The check of a namespace's policy instances for what an interrupted
// command can leave behind (a CIMOM has no transactions), and its repair.
// Independent of output: the command prints, another caller may too.

// What is wrong with one instance.
enum class FindingKind {
  // A condition or action instance that no rule loads (no association of an
  // existing rule refers to it), while the rule its keys name exists. It
  // blocks its name: adding a member of that name fails, deleting it finds
  // none.
  kOrphan,
  // An association whose rule (GroupComponent) or member (PartComponent) is
  // missing. One whose member is missing makes every load of its rule fail.
  kDanglingAssociation,
  // A condition or action instance that no rule loads, under a rule name
  // (PolicyRuleName with PolicyRuleCreationClassName) that no rule has.
  kNoRule,
  // An association of a rule whose member has the name of a member an
  // earlier association of the rule (in enumeration order) leads to: the
  // loader keeps the first and drops this one without a word.
  kDuplicate
};

// What the repair does about a finding.
enum class RepairAction {
  // Creates the orphan's association to its rule, with the default values:
  // GroupNumber 0 and ConditionNegated false for a condition, ActionOrder 0
  // for an action.
  kAdopt,
  // Deletes the finding's instance (the association, or the member).
  kRemove,
  // A duplicate: deletes its member instance, then its association.
  kRemoveMemberAndAssociation
};

enum class MemberKind { kCondition, kAction };

struct Finding {
  FindingKind kind = FindingKind::kOrphan;
  MemberKind memberKind = MemberKind::kCondition;
  RepairAction action = RepairAction::kRemove;
  // The instance the finding is about: the member instance (orphan, no
  // rule) or the association (dangling, duplicate), as the server named it.
  cim::CIMObjectPath path;
  // The rule concerned: the member's PolicyRuleName, or the PolicyRuleName
  // of the association's GroupComponent. Empty when that key is absent.
  std::string rule;
  // The member's name: PolicyConditionName or PolicyActionName of the
  // member, or of the association's PartComponent.
  std::string member;
  // kDanglingAssociation: which end is missing (one or both).
  bool ruleMissing = false;
  bool memberMissing = false;
  // kOrphan with kRemove: the rule already loads a member of this name (or
  // an earlier orphan of the name is adopted), so this one is removed.
  bool shadowed = false;
  // kAdopt: the rule's path, for the new association's GroupComponent.
  cim::CIMObjectPath rulePath;
  // kDuplicate: the dropped member; kRemoveMemberAndAssociation deletes it,
  // kRemove leaves it to the other associations that refer to it.
  cim::CIMObjectPath memberPath;
};

// The class names of a finding's member kind and its association.
const char* memberClass(MemberKind kind);
const char* associationClass(MemberKind kind);
// The class of the finding's instance (member or association class).
const char* findingClass(const Finding& finding);

// Every finding in the client's namespace, from one enumInstanceNamesE of
// each policy class (rule, condition, action, the two associations) and
// nothing else: association keys hold both references, member keys hold
// PolicyRuleName and the member's name. Paths are compared by identity
// (PathIdentity.h).
//
// Findings come in the order the repair runs them: dangling associations,
// members without a rule, duplicates, orphans; within each, by rule name,
// member kind (conditions first) and member name, then as enumerated.
// Each repair is planned for the store as it will be once the others are
// done: an association whose rule is missing does not keep its member out
// of the orphans, a member that loses its last association as a duplicate
// is removed with it, and an orphan whose rule already has (or adopts) a
// member of its name is removed rather than adopted.
//
// Throws: Failure kServer naming the namespace when it does not declare the
// policy classes; what the client throws.
std::vector<Finding> checkStore(cim::CIMClient& client);

// Carries out the repair of every finding, in the order of the kinds that
// checkStore gives them in (whatever order `findings` has), and calls `done`
// with each element of `findings` (not a copy) once its repair is done.
// Deleting what is already gone (CIM_ERR_NOT_FOUND) counts as done, and so
// does adopting an orphan whose association already exists
// (CIM_ERR_ALREADY_EXISTS): a repair cut off at any request leaves a store
// that checkStore and repairStore finish on the next run, and no step
// undoes another (a duplicate's member goes before its association, so a
// cut leaves a dangling association, not an orphan to adopt back).
// One call, so that it can run inside whatever transaction a store offers.
// Throws: what the client throws; the findings before it are done.
void repairStore(cim::CIMClient& client, const std::vector<Finding>& findings,
                 const std::function<void(const Finding&)>& done);

}  // namespace policyctl

#endif
