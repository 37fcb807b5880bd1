#ifndef VELA_POLICY_POLICYCONDITION_H
#define VELA_POLICY_POLICYCONDITION_H

#include <vela/cim/Bool.h>
#include <vela/cim/CIMClient.h>
#include <vela/cim/CIMObjectPath.h>
#include <vela/cim/CIMValue.h>
#include <vela/cim/String.h>
#include <vela/policy/Export.h>

class PolicyRule;
// The private persistence engine that runs a member's server operations.
namespace persistence {
template <class Traits>
class MemberEngine;
}  // namespace persistence

// One condition of a policy rule: it compares variable m_targetVariable of the
// managed instance m_targetInstance with m_targetValue (m_conditionType 0 "<",
// 1 "==", 2 ">"; m_negated inverts it) and belongs to group m_groupNumber of
// its rule's conditions.
//
// On the server a condition is two instances: its own (name and the four test
// properties) and an association to its rule's instance (group number and
// negation). The setters only change fields and raise staged-edit flags; the
// server is reached by the persistence operations, normally through the
// owning rule's CommitRuleObject.
//
// Ownership: a condition belongs to exactly one PolicyRule, which holds it by
// pointer and deletes it. It keeps no pointer to its rule or to a client.
// Thread safety: none; a condition is used with its rule from one thread.
//
// The fields are public: the owning rule, the front end and tests read them
// directly. Change them through the operations below.
//
// Values the library chooses:
// - A condition made by the default constructor holds m_conditionType
//   kNoConditionType (65535), which is none of the three comparisons: a
//   condition built with a refused code lists an empty operator line.
// - The loading constructor starts m_groupNumber at 0 and m_conditionType at
//   kNoConditionType; with a null client or path it loads nothing and ends
//   stored (m_isStored true, the other flags false).
class VELA_POLICY_EXPORT PolicyCondition {
 public:
  static const unsigned short kNoConditionType = 65535;

  // A new condition, not on the server: both paths null, strings empty, not
  // negated, group 0, m_isNew set and the other flags clear.
  PolicyCondition();
  // Loads the condition stored at `path`: its name and test properties (not
  // the association values, which the rule's loader applies). With a null
  // client or path nothing is loaded. Throws: what the client throws; no
  // condition is then built.
  PolicyCondition(const cim::CIMObjectPath& path, cim::CIMClient* client);
  // Never touches the server.
  ~PolicyCondition();

  PolicyCondition(const PolicyCondition&) = delete;
  PolicyCondition& operator=(const PolicyCondition&) = delete;

  // Setters: an equal value changes nothing. A changed name marks the
  // condition new (the name identifies the instance, so it is created anew);
  // a changed test property marks it modified; a changed group number or
  // negation marks the association modified only when `mark` is true.
  void SetName(const cim::String& name);
  void SetTargetInstance(const cim::String& instance);
  // Stores path.toString().
  void SetTargetInstance(const cim::CIMObjectPath& path);
  void SetTargetVariable(const cim::String& variable);
  void SetTargetValue(const cim::String& value);
  // Stores value.toString().
  void SetTargetValue(const cim::CIMValue& value);
  // Codes above 2 are ignored: no change and no flag.
  void SetConditionType(unsigned short type);
  void SetGroupNumber(unsigned short number, bool mark);
  void SetConditionNegated(cim::Bool value, bool mark);
  void SetConditionNegated(bool value, bool mark);
  // Marks the condition for deletion: sets m_isDeleted, clears m_isNew and
  // m_isModified.
  void SetDeleted();

  // Server operations. Each returns false when a needed client, rule or path
  // is missing, true on success; server and connection errors pass through
  // as exceptions, leaving flags and paths as they were before the failed call.
  // A path is missing when it is null or empty (no class and no keys): no
  // request is ever sent for it.
  bool CreateConditionObject(PolicyRule* rule, cim::CIMClient* client);
  bool ModifyConditionObject(cim::CIMClient* client);
  // Deletes the association (when its path is present), then the instance.
  // A target already gone (CIM_ERR_NOT_FOUND) counts as deleted.
  bool DeleteConditionObject(cim::CIMClient* client);
  void Refresh(cim::CIMClient* client);
  bool CreateRelation(PolicyRule* rule, cim::CIMClient* client);
  bool UpdateRelation(PolicyRule* rule, cim::CIMClient* client);
  // Applies the staged edits: delete, then create (new, or the rule was
  // re-created), else modify, then the association rewrite.
  bool CommitConditionObject(PolicyRule* rule, cim::CIMClient* client);

  cim::CIMObjectPath m_conditionPath;
  cim::CIMObjectPath m_relationPath;
  cim::String m_name;
  cim::Bool m_negated;
  unsigned short m_groupNumber;
  cim::String m_targetInstance;
  cim::String m_targetVariable;
  unsigned short m_conditionType;
  cim::String m_targetValue;
  bool m_isNew;
  bool m_isModified;
  bool m_isDeleted;
  bool m_relationModified;
  bool m_isStored;

 private:
  friend class PolicyRule;
  template <class Traits>
  friend class persistence::MemberEngine;

  // The instance was created but its association not yet: the next commit
  // creates the association and nothing else.
  bool m_relationPending = false;
  // The owning rule's instance was replaced: this member must be created
  // anew under it, also by a later commit when the replacing one failed.
  bool m_mustRecreate = false;
  // A create of the instance, or of the association, went out and no answer
  // came back: the server may have made it. A retry that meets
  // CIM_ERR_ALREADY_EXISTS then adopts the instance that attempt made.
  bool m_instanceCreateInDoubt = false;
  bool m_relationCreateInDoubt = false;
};

#endif
