// The server operations of a condition: the member engine over the
// condition's classes and properties.

#include <vela/policy/PolicyCondition.h>
#include <vela/policy/PolicyRule.h>
#include <vela/policy/PropertyReaders.h>

#include "persistence/MemberEngine.h"
#include "contract/SchemaNames.h"

namespace persistence {

// Tells MemberEngine what is particular to a condition. The engine calls path wherever it
// addresses the instance, writeValues on create and modify, readValues on refresh, and
// writeAssociationValues whenever it fills the association to the rule.
struct ConditionTraits {
  using Member = PolicyCondition;
  static constexpr const char* kClass = schema::kConditionClass;
  static constexpr const char* kAssociationClass = schema::kConditionAssociationClass;
  static constexpr const char* kNameProperty = schema::kPolicyConditionName;
  // With this set, deleteObject itself drops a pending modify, so the flag is also cleared when
  // the delete is called outside commit.
  static constexpr bool kDeleteClearsModified = true;
  // A condition marked deleted under a re-created rule is deleted, then
  // created anew.
  static constexpr bool kDeleteBeforeRecreate = true;

  // createObject assigns the new instance's path through this overload; the const one serves the
  // engine's association(), which takes the member as const.
  static cim::CIMObjectPath& path(PolicyCondition& c) { return c.m_conditionPath; }
  static const cim::CIMObjectPath& path(const PolicyCondition& c) { return c.m_conditionPath; }

  // createObject passes a blank instance, modifyObject one just fetched, so on a modify the
  // properties not set here keep the fetched values. The name is absent because createObject sets
  // it through kNameProperty; a modify does not send m_name.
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
  // Group number and negation are stored on the association, not on the condition's instance.
  // Edits to them therefore go out through updateRelation under m_relationModified, not through
  // modifyObject.
  static void writeAssociationValues(const PolicyCondition& c, cim::CIMInstance& association) {
    association.setProperty(schema::kGroupNumber, cim::CIMValue(c.m_groupNumber));
    association.setProperty(schema::kConditionNegated, cim::CIMValue(c.m_negated));
  }
};

}  // namespace persistence

using Engine = persistence::MemberEngine<persistence::ConditionTraits>;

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
  // Without a client or a usable path nothing is read and the condition keeps the defaults above.
  Refresh(client);
  m_isNew = false;
  m_relationModified = false;
  m_isDeleted = false;
}

void PolicyCondition::Refresh(cim::CIMClient* client) { Engine::refresh(*this, client); }

// Creates the instance only and leaves m_relationPending set. CreateRelation has to follow;
// otherwise a later commit completes the association.
bool PolicyCondition::CreateConditionObject(PolicyRule* rule, cim::CIMClient* client) {
  return Engine::createObject(*this, rule, client);
}

bool PolicyCondition::ModifyConditionObject(cim::CIMClient* client) {
  return Engine::modifyObject(*this, client);
}

// The association is removed before the condition it refers to.
bool PolicyCondition::DeleteConditionObject(cim::CIMClient* client) {
  return Engine::deleteObject(*this, client);
}

bool PolicyCondition::CreateRelation(PolicyRule* rule, cim::CIMClient* client) {
  return Engine::createRelation(*this, rule, client);
}

bool PolicyCondition::UpdateRelation(PolicyRule* rule, cim::CIMClient* client) {
  return Engine::updateRelation(*this, rule, client);
}

bool PolicyCondition::CommitConditionObject(PolicyRule* rule, cim::CIMClient* client) {
  return Engine::commit(*this, rule, client);
}
