// The server operations of conditions and actions: one member engine
// (MemberEngine.h) over each member's classes and properties. The two
// members' public operations stand side by side: they are the same engine
// under the names each class has.

#include <vela/policy/PolicyAction.h>
#include <vela/policy/PolicyCondition.h>
#include <vela/policy/PolicyRule.h>
#include <vela/policy/PropertyReaders.h>
#include <vela/policy/SchemaNames.h>

#include "persistence/MemberEngine.h"

namespace persistence {

// The condition's side of the engine: its classes, its path and the fields that travel to and from
// the server. The engine has no virtual calls; it uses these static members at compile time.
struct ConditionTraits {
  using Member = PolicyCondition;
  static constexpr const char* kClass = schema::kConditionClass;
  static constexpr const char* kAssociationClass = schema::kConditionAssociationClass;
  static constexpr const char* kNameProperty = schema::kPolicyConditionName;
  // Makes deleteObject clear m_isModified as well, so no modify remains staged for an instance
  // that is gone.
  static constexpr bool kDeleteClearsModified = true;
  // A condition marked deleted under a re-created rule is deleted, then
  // created anew.
  static constexpr bool kDeleteBeforeRecreate = true;

  // Returns a reference to the field itself, because createObject stores the created instance's
  // path through it.
  static cim::CIMObjectPath& path(PolicyCondition& c) { return c.m_conditionPath; }
  static const cim::CIMObjectPath& path(const PolicyCondition& c) { return c.m_conditionPath; }

  // Sets just the condition's own properties. modifyObject applies this to a fetched instance, so
  // everything else on it goes back as it was read.
  static void writeValues(const PolicyCondition& c, cim::CIMInstance& instance) {
    instance.setProperty(schema::kTargetInstance, cim::CIMValue(c.m_targetInstance));
    instance.setProperty(schema::kTargetVariable, cim::CIMValue(c.m_targetVariable));
    instance.setProperty(schema::kTargetValue, cim::CIMValue(c.m_targetValue));
    instance.setProperty(schema::kConditionType, cim::CIMValue(c.m_conditionType));
  }
  static void readValues(PolicyCondition& c, const cim::CIMInstance& instance) {
    c.m_name = getCIMStringValue(instance, schema::kPolicyConditionName);
    c.m_targetInstance = getCIMStringValue(instance, schema::kTargetInstance);
    c.m_targetVariable = getCIMStringValue(instance, schema::kTargetVariable);
    c.m_targetValue = getCIMStringValue(instance, schema::kTargetValue);
    c.m_conditionType = getCIMUInt16Value(instance, schema::kConditionType);
  }
  // These two values describe the condition's place in a rule, so they are written with the
  // association, both when it is created and when updateRelation rewrites it.
  static void writeAssociationValues(const PolicyCondition& c, cim::CIMInstance& association) {
    association.setProperty(schema::kGroupNumber, cim::CIMValue(c.m_groupNumber));
    association.setProperty(schema::kConditionNegated, cim::CIMValue(c.m_negated));
  }
};

// The action's side of the engine. It differs from the condition in its fields and in both delete
// constants, which change how commit treats an action marked deleted.
struct ActionTraits {
  using Member = PolicyAction;
  static constexpr const char* kClass = schema::kActionClass;
  static constexpr const char* kAssociationClass = schema::kActionAssociationClass;
  static constexpr const char* kNameProperty = schema::kPolicyActionName;
  // An action's delete leaves a pending modify flagged; its commit clears it.
  static constexpr bool kDeleteClearsModified = false;
  // An action marked deleted under a re-created rule is not deleted but
  // created anew.
  static constexpr bool kDeleteBeforeRecreate = false;

  static cim::CIMObjectPath& path(PolicyAction& a) { return a.m_actionPath; }
  static const cim::CIMObjectPath& path(const PolicyAction& a) { return a.m_actionPath; }

  // Logging is the one value an action's instance carries here; its order is on the association.
  static void writeValues(const PolicyAction& a, cim::CIMInstance& instance) {
    instance.setProperty(schema::kDoActionLogging, cim::CIMValue(a.m_doLog));
  }
  // Both values are read before either is assigned: a failed read changes
  // nothing.
  static void readValues(PolicyAction& a, const cim::CIMInstance& instance) {
    cim::String name = getCIMStringValue(instance, schema::kPolicyActionName);
    cim::Bool doLog = getCIMBoolValue(instance, schema::kDoActionLogging);
    a.m_name = name;
    a.m_doLog = doLog;
  }
  // A changed order therefore needs updateRelation, not modifyObject.
  static void writeAssociationValues(const PolicyAction& a, cim::CIMInstance& association) {
    association.setProperty(schema::kActionOrder, cim::CIMValue(a.m_actionOrder));
  }
};

}  // namespace persistence

using ConditionEngine = persistence::MemberEngine<persistence::ConditionTraits>;
using ActionEngine = persistence::MemberEngine<persistence::ActionTraits>;

// The loading constructors: the member as stored at `path`.

PolicyCondition::PolicyCondition(const cim::CIMObjectPath& path, cim::CIMClient* client)
    : m_conditionPath(path),
      m_negated(false),
      m_groupNumber(0),
      m_conditionType(kNoConditionType),
      m_isNew(false),
      m_isModified(false),
      m_isDeleted(false),
      m_relationModified(false),
      m_isStored(true) {
  // load runs refresh and then also clears m_relationModified, which refresh leaves alone. Without
  // a client or a usable path the defaults above remain and m_isStored is still true.
  ConditionEngine::load(*this, client);
}

PolicyAction::PolicyAction(const cim::CIMObjectPath& path, cim::CIMClient* client)
    : m_actionPath(path),
      m_actionOrder(0),
      m_doLog(false),
      m_isNew(false),
      m_isModified(false),
      m_isDeleted(false),
      m_relationModified(false),
      m_isStored(true) {
  // An exception from the read leaves the constructor, so no half-loaded action exists.
  ActionEngine::load(*this, client);
}

// The operations, condition and action in turn.

void PolicyCondition::Refresh(cim::CIMClient* client) { ConditionEngine::refresh(*this, client); }
// Discards staged edits to the action's own values, but a staged change of order stays flagged,
// since refresh does not touch m_relationModified.
void PolicyAction::Refresh(cim::CIMClient* client) { ActionEngine::refresh(*this, client); }

// Needs both a rule and a client, otherwise returns false. On success the association is still to
// be made, which m_relationPending records.
bool PolicyCondition::CreateConditionObject(PolicyRule* rule, cim::CIMClient* client) {
  return ConditionEngine::createObject(*this, rule, client);
}
bool PolicyAction::CreateActionObject(PolicyRule* rule, cim::CIMClient* client) {
  return ActionEngine::createObject(*this, rule, client);
}

// Returns false if the condition has no path yet; its flags then stay as they are.
bool PolicyCondition::ModifyConditionObject(cim::CIMClient* client) {
  return ConditionEngine::modifyObject(*this, client);
}
bool PolicyAction::ModifyActionObject(cim::CIMClient* client) {
  return ActionEngine::modifyObject(*this, client);
}

// Removes the association first: by m_relationPath if known, otherwise by searching for
// associations that refer to this condition. Returns false when the condition itself has no path.
bool PolicyCondition::DeleteConditionObject(cim::CIMClient* client) {
  return ConditionEngine::deleteObject(*this, client);
}
// A pending modify stays flagged after this call; commit clears it when the rule was not
// re-created.
bool PolicyAction::DeleteActionObject(cim::CIMClient* client) {
  return ActionEngine::deleteObject(*this, client);
}

// The rule and the condition must both have paths, as the association refers to the two; otherwise
// nothing is sent and the result is false.
bool PolicyCondition::CreateRelation(PolicyRule* rule, cim::CIMClient* client) {
  return ConditionEngine::createRelation(*this, rule, client);
}
bool PolicyAction::CreateRelation(PolicyRule* rule, cim::CIMClient* client) {
  return ActionEngine::createRelation(*this, rule, client);
}

bool PolicyCondition::UpdateRelation(PolicyRule* rule, cim::CIMClient* client) {
  return ConditionEngine::updateRelation(*this, rule, client);
}
// Fetches the stored association, sets both references and the order on it, and stores it back. It
// needs m_relationPath.
bool PolicyAction::UpdateRelation(PolicyRule* rule, cim::CIMClient* client) {
  return ActionEngine::updateRelation(*this, rule, client);
}

// Chooses the requests from the flags. If a new condition's instance is created but its
// association is not, m_isNew is already false and m_relationPending true, so the next commit
// creates only the association and then sends any later edit.
bool PolicyCondition::CommitConditionObject(PolicyRule* rule, cim::CIMClient* client) {
  return ConditionEngine::commit(*this, rule, client);
}
// With a re-created rule, an action marked deleted skips the delete step and is normally created
// anew, which clears the mark. Otherwise it is deleted and its staged edits are dropped.
bool PolicyAction::CommitActionObject(PolicyRule* rule, cim::CIMClient* client) {
  return ActionEngine::commit(*this, rule, client);
}
