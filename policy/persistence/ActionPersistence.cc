// The server operations of an action: the member engine over the action's
// classes and properties.

#include <vela/policy/PolicyAction.h>
#include <vela/policy/PolicyRule.h>
#include <vela/policy/PropertyReaders.h>

#include "persistence/MemberEngine.h"
#include "contract/SchemaNames.h"

namespace persistence {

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
  static void writeAssociationValues(const PolicyAction& a, cim::CIMInstance& association) {
    association.setProperty(schema::kActionOrder, cim::CIMValue(a.m_actionOrder));
  }
};

}  // namespace persistence

using Engine = persistence::MemberEngine<persistence::ActionTraits>;

PolicyAction::PolicyAction(const cim::CIMObjectPath& path, cim::CIMClient* client)
    : m_actionPath(path),
      m_actionOrder(0),
      m_doLog(false),
      m_isNew(false),
      m_isModified(false),
      m_isDeleted(false),
      m_relationModified(false),
      m_isStored(true) {
  Refresh(client);
  m_isNew = false;
  m_isModified = false;
  m_relationModified = false;
  m_isDeleted = false;
  m_isStored = true;
}

void PolicyAction::Refresh(cim::CIMClient* client) { Engine::refresh(*this, client); }

bool PolicyAction::CreateActionObject(PolicyRule* rule, cim::CIMClient* client) {
  return Engine::createObject(*this, rule, client);
}

bool PolicyAction::ModifyActionObject(cim::CIMClient* client) {
  return Engine::modifyObject(*this, client);
}

bool PolicyAction::DeleteActionObject(cim::CIMClient* client) {
  return Engine::deleteObject(*this, client);
}

bool PolicyAction::CreateRelation(PolicyRule* rule, cim::CIMClient* client) {
  return Engine::createRelation(*this, rule, client);
}

bool PolicyAction::UpdateRelation(PolicyRule* rule, cim::CIMClient* client) {
  return Engine::updateRelation(*this, rule, client);
}

bool PolicyAction::CommitActionObject(PolicyRule* rule, cim::CIMClient* client) {
  return Engine::commit(*this, rule, client);
}
