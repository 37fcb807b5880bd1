#ifndef VELA_POLICY_POLICYRULE_H
#define VELA_POLICY_POLICYRULE_H

#include <map>
#include <string>
#include <vector>

#include <vela/cim/Bool.h>
#include <vela/cim/CIMClient.h>
#include <vela/cim/CIMObjectPath.h>
#include <vela/cim/String.h>

#include <vela/policy/Export.h>
#include <vela/policy/PolicyAction.h>
#include <vela/policy/PolicyCondition.h>

// A policy rule: a name, a description, a group name and five 16-bit
// settings, owning conditions and actions keyed by name.
//
// Every edit is staged: it changes fields and raises flags in memory only.
// CommitRuleObject turns the flags into CIM operations through the caller's
// client and then reloads the rule from the server.
//
// Ownership: the rule owns every member in its two maps and deletes them; it
// cannot be copied. It keeps no client.
// Thread safety: none; a rule, its members and its client are used from one
// thread at a time. Distinct rules share nothing.
//
// The fields are public: front ends and tests read them directly. Change them
// through the operations below.
//
// Values the library chooses: the five settings start at 0 and m_recreated at
// false in every constructor; a loading constructor whose Refresh loads
// nothing (null client or path) leaves the rule new (m_needsCreate set).
class VELA_POLICY_EXPORT PolicyRule {
 public:
  // Ordered by cim::String::compareTo (byte-wise): "B" < "a" < "b".
  typedef std::map<cim::String, PolicyCondition*> ConditionMap;
  typedef std::map<cim::String, PolicyAction*> ActionMap;

  // How a load (the loading constructor, Refresh, EnumCondition, EnumAction,
  // and the reload that ends CommitRuleObject) finds the rule's members.
  enum MemberLoading {
    // The default: every association instance of the namespace is listed
    // and fetched, and those whose GroupComponent is the rule's path are
    // kept. Its cost grows with the namespace; any CIMOM serves it.
    kEnumerateAssociations,
    // References from the rule's instance, per association class, then
    // Associators for the members: four requests whatever the namespace
    // holds (plus one per association whose member the server did not
    // return, fetched alone, as the default loader fetches every member),
    // with the same result as the default for a store whose associations
    // refer to the rule as this library writes them (and as the server's
    // traversal follows them: a reference naming another host or namespace
    // is not). When the server answers CIM_ERR_NOT_SUPPORTED, the rule turns
    // to kEnumerateAssociations, for that load and every later one.
    kTraverseAssociations
  };

  // A new rule of group `groupName`, not on the server (m_needsCreate set).
  explicit PolicyRule(const cim::String& groupName);
  explicit PolicyRule(const char* groupName);
  // Loads the rule stored at `path` with all its members.
  // Throws: what the client throws; no rule is then built.
  PolicyRule(const cim::String& groupName, const cim::CIMObjectPath& path, cim::CIMClient* client);
  // The same, finding the members as `loading` says; the rule keeps it.
  PolicyRule(const cim::String& groupName, const cim::CIMObjectPath& path, cim::CIMClient* client,
             MemberLoading loading);
  // Destroys every action, then every condition. Sends nothing: staged edits
  // are lost.
  ~PolicyRule();

  PolicyRule(const PolicyRule&) = delete;
  PolicyRule& operator=(const PolicyRule&) = delete;

  // Rule-level setters: a changed value sets m_isModified.
  void SetConditionListType(unsigned short value);
  void SetEnabled(unsigned short value);
  void SetExecutionStrategy(unsigned short value);
  void SetPolicyDecisionStrategy(unsigned short value);
  void SetSequencedActions(unsigned short value);
  void SetComments(const cim::String& description);
  // m_name becomes m_groupName + name. When it changes and `mark` is true,
  // the stored instance is to be replaced under the new name (m_needsDelete
  // and m_needsCreate); without the mark only the field changes.
  void SetName(const cim::String& name, bool mark);
  // As SetName, without the group-name prefix.
  void SetRealName(const cim::String& name, bool mark);
  // Stages the deletion of the rule and everything that belongs to it.
  void DeleteRule();

  // Editing by name. Add fails (false) when the name is present, also for a
  // member marked deleted; Modify and Delete fail when it is absent.
  bool AddCondition(const cim::String& name, const cim::String& targetInstance,
                    const cim::String& targetVariable, const cim::String& targetValue,
                    unsigned short conditionType);
  bool AddCondition(const cim::String& name, const cim::String& targetInstance,
                    const cim::String& targetVariable, const cim::String& targetValue,
                    unsigned short conditionType, unsigned short groupNumber, cim::Bool negated);
  bool ModifyCondition(const cim::String& name, const cim::String& targetInstance,
                       const cim::String& targetVariable, const cim::String& targetValue,
                       unsigned short conditionType, unsigned short groupNumber, cim::Bool negated);
  bool ModifyConditionTargetInstance(const cim::String& name, const cim::String& value);
  bool ModifyConditionTargetVariable(const cim::String& name, const cim::String& value);
  bool ModifyConditionTargetValue(const cim::String& name, const cim::String& value);
  bool ModifyConditionConditionType(const cim::String& name, unsigned short value);
  bool ModifyConditionGroupNumber(const cim::String& name, unsigned short value);
  bool ModifyConditionConditionNegated(const cim::String& name, cim::Bool value);
  bool DeleteCondition(const cim::String& name);

  bool AddAction(const cim::String& name, cim::Bool log);
  bool AddAction(const cim::String& name, cim::Bool log, unsigned short order);
  bool ModifyAction(const cim::String& name, cim::Bool log, unsigned short order);
  // The order's 16-bit pattern is read unsigned: -1 stores 65535.
  bool ModifyAction(const cim::String& name, short order);
  // As the short form, so that an int literal keeps meaning an order.
  bool ModifyAction(const cim::String& name, int order);
  bool ModifyAction(const cim::String& name, cim::Bool log);
  // The logging switch: without this overload a bool would convert to
  // short, before Bool, and set the order.
  bool ModifyAction(const cim::String& name, bool log);
  bool DeleteAction(const cim::String& name);

  // Inserts a ready-made member under its m_name and returns true. When the
  // name is free the rule takes ownership; when it is taken the map keeps its
  // member and `condition` stays the caller's.
  bool AddCondition(PolicyCondition* condition);
  bool AddAction(PolicyAction* action);

  // Destroys every member whose m_isStored is false.
  void Update();

  // Listings, in the maps' key order. The caller owns and deletes the
  // returned vector; it is never null.
  std::vector<std::string>* FetchConditionName() const;
  std::vector<std::string>* FetchActionName() const;
  // One entry per condition: name, target instance, target variable,
  // operator ("<", "==", ">", or ">=", "!=", "<=" when negated, empty for
  // other codes), target value, group number; joined by "\n".
  std::vector<std::string>* FetchCondition() const;
  // One entry per action: name, "DoLog" or "NoLog", order; joined by "\n".
  std::vector<std::string>* FetchAction() const;

  // The "Name" of the first computer system the server delivers, or "Linux".
  // Asks the server on every call.
  cim::String GetSystemName(cim::CIMClient* client);

  // Writes every staged edit and reloads the rule. Returns false for a null
  // client, a missing rule path where one is needed, or the first member
  // commit that returns false. Throws: what the client throws; flags and
  // paths then say what was done, and committing again completes the work.
  // On a client with transactions (memory:, sqlite:) the commit is one
  // transaction, unless this thread has one open on the client already, to
  // which it then belongs: its writes reach the store together (sqlite: one
  // fsync), and a process that ends during the commit leaves none of them.
  // A commit that throws keeps what it did before the throw, as its flags
  // say; when the store cannot keep even that (the transaction's own commit
  // fails), nothing is kept and the rule holds again what it held before.
  // Over CIM-XML each request stands alone, as the server applies it.
  bool CommitRuleObject(cim::CIMClient* client);

  // Reloads the rule's properties and both member maps; staged edits are lost.
  void Refresh(cim::CIMClient* client);
  // Rebuild one member map from the associations whose GroupComponent is
  // this rule's path. False only for a null client or rule path.
  bool EnumCondition(cim::CIMClient* client);
  bool EnumAction(cim::CIMClient* client);

  cim::CIMObjectPath m_rulePath;
  ConditionMap m_conditions;
  ActionMap m_actions;
  cim::String m_groupName;
  cim::String m_name;
  cim::String m_description;
  unsigned short m_conditionListType;
  unsigned short m_enabled;
  unsigned short m_executionStrategy;
  unsigned short m_policyDecisionStrategy;
  unsigned short m_sequencedActions;
  cim::String m_indObject;
  bool m_needsCreate;
  bool m_isModified;
  bool m_needsDelete;
  bool m_isStored;
  bool m_recreated;
  // How loads find the members; a rule starts with the default.
  MemberLoading m_memberLoading = kEnumerateAssociations;

 private:
  // Prepares a rename with the mark: the current instance is retired (its
  // objects are removed once the members stand under the new one), members
  // marked deleted are dropped, the others are to be created anew.
  void RetireInstance();
  // Moves what the retired instance has on the server and memory lacks to
  // the new instance, then removes the retired instance's objects. False
  // when a moved member's commit returns false.
  bool RemoveRetired(cim::CIMClient* client);
  // Removes everything the rule has on the server and every member.
  void RemoveForGood(cim::CIMClient* client);
  // Whether any member holds a staged edit that would write to the server.
  bool HasMemberWork() const;
  // CommitRuleObject's requests, in whatever transaction it runs them.
  bool CommitStaged(cim::CIMClient* client);
  // Makes this rule hold what `other` holds: every field and flag, and a
  // copy of each of its members in place of this rule's own.
  void CopyStateOf(const PolicyRule& other);

  // DeleteRule was called since the rule was last stored: a rule that has
  // no instance then ends deleted without any request.
  bool m_deleteRequested = false;
  // A create of the rule instance may have reached the server without its
  // answer coming back (see PolicyCondition::m_instanceCreateInDoubt).
  bool m_createInDoubt = false;
  // The instance a rename replaced, while its objects are still on the
  // server, with its name and the member paths memory held for it.
  cim::CIMObjectPath m_retiredPath{cim::CIMNULL};
  cim::String m_retiredName;
  std::vector<cim::CIMObjectPath> m_retiredAssociations;
  std::vector<cim::CIMObjectPath> m_retiredMembers;
};

#endif
