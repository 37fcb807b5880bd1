#ifndef VELA_POLICY_POLICYACTION_H
#define VELA_POLICY_POLICYACTION_H

#include <vela/cim/Bool.h>
#include <vela/cim/CIMClient.h>
#include <vela/cim/CIMObjectPath.h>
#include <vela/cim/String.h>
#include <vela/policy/Export.h>

class PolicyRule;
// The private persistence engine that runs a member's server operations.
namespace persistence {
template <class Traits>
class MemberEngine;
}  // namespace persistence

// One action of a policy rule: a name, a logging switch (m_doLog) and a place
// in the rule's order of actions (m_actionOrder).
//
// On the server an action is two instances: its own (name and logging
// switch) and an association to its rule's instance (the order). The setters
// only change fields and raise staged-edit flags; the server is reached by
// the persistence operations, normally through the owning rule's commit.
//
// Ownership: an action belongs to exactly one PolicyRule, which holds it by
// pointer and deletes it. It keeps no pointer to its rule or to a client.
// Thread safety: none; an action is used with its rule from one thread.
//
// The fields are public: the owning rule, the front end and tests read them
// directly. Change them through the operations below.
//
// Values the library chooses: the loading constructor starts m_actionOrder
// at 0, and Refresh reads the stored "DoActionLogging" into m_doLog, so a
// loaded action shows and keeps its stored switch.
class VELA_POLICY_EXPORT PolicyAction {
 public:
  // A new action, not on the server: empty name, both paths
  // default-constructed (empty, not null), order 0, logging on, m_isNew set
  // and the other flags clear.
  PolicyAction();
  // Loads the action stored at `path`; ends stored with no flag raised, also
  // when a null client or path loads nothing. Throws: what the client throws;
  // no action is then built.
  PolicyAction(const cim::CIMObjectPath& path, cim::CIMClient* client);
  // Never touches the server.
  ~PolicyAction();

  PolicyAction(const PolicyAction&) = delete;
  PolicyAction& operator=(const PolicyAction&) = delete;

  // Changes the name and raises no flag (the rule's map key stays).
  void SetName(cim::String name);
  // A changed switch marks the action modified.
  void SetLog(cim::Bool log);
  // A changed order marks the association modified only when `mark` is true.
  void SetActionOrder(unsigned short order, bool mark);
  // Marks the action for deletion: sets m_isDeleted, clears m_isNew and
  // m_isModified.
  void SetDeleted();

  // Server operations: as PolicyCondition's (false for a missing client,
  // rule or path; a path is missing when null or empty, and no request is
  // sent for it; exceptions pass through).
  void Refresh(cim::CIMClient* client);
  bool CreateActionObject(PolicyRule* rule, cim::CIMClient* client);
  bool ModifyActionObject(cim::CIMClient* client);
  // Deletes the association (when its path is present), then the instance.
  // A target already gone (CIM_ERR_NOT_FOUND) counts as deleted.
  bool DeleteActionObject(cim::CIMClient* client);
  bool CreateRelation(PolicyRule* rule, cim::CIMClient* client);
  bool UpdateRelation(PolicyRule* rule, cim::CIMClient* client);
  bool CommitActionObject(PolicyRule* rule, cim::CIMClient* client);

  cim::String m_name;
  cim::CIMObjectPath m_actionPath;
  cim::CIMObjectPath m_relationPath;
  unsigned short m_actionOrder;
  cim::Bool m_doLog;
  bool m_isNew;
  bool m_isModified;
  bool m_isDeleted;
  bool m_relationModified;
  bool m_isStored;

 private:
  friend class PolicyRule;
  template <class Traits>
  friend class persistence::MemberEngine;

  // See PolicyCondition: association still to be created; member to be
  // created anew under a replaced rule instance.
  bool m_relationPending = false;
  bool m_mustRecreate = false;
  // A create of the instance, or of the association, went out and no answer
  // came back: the server may have made it. A retry that meets
  // CIM_ERR_ALREADY_EXISTS then adopts the instance that attempt made.
  bool m_instanceCreateInDoubt = false;
  bool m_relationCreateInDoubt = false;
};

#endif
