#ifndef VELA_POLICY_PERSISTENCE_MEMBERENGINE_H
#define VELA_POLICY_PERSISTENCE_MEMBERENGINE_H

// The server operations of a rule's member, written once for conditions
// and actions: the member instance, its association to the rule's instance,
// and the commit that chooses among them by the staged-edit flags. A traits
// type names what differs: the classes, the member's instance path, the
// properties written and read, and the two places where the members'
// contracts differ on purpose (see kDeleteClearsModified and
// kDeleteBeforeRecreate).
//
// Every flag and path is written only after the server call it acknowledges
// has returned, so an exception leaves the member as it was before it.

#include <vela/cim/CIMClient.h>
#include <vela/cim/CIMInstance.h>
#include <vela/cim/CIMValue.h>
#include <vela/policy/PolicyRule.h>
#include <vela/policy/SchemaNames.h>

#include "contract/ServerContract.h"

namespace persistence {

template <class Traits>
class MemberEngine {
 public:
  using Member = typename Traits::Member;

  static void refresh(Member& m, cim::CIMClient* client) {
    if (!client || !contract::hasPath(Traits::path(m))) return;
    Traits::readValues(m, contract::fetch(*client, Traits::path(m)));
    m.m_isModified = false;
    m.m_isNew = false;
    m.m_isDeleted = false;
    m.m_isStored = true;
  }

  // The loading constructor's work: the member as stored, every flag clear
  // but m_isStored. Without a client or a path nothing is read.
  static void load(Member& m, cim::CIMClient* client) {
    refresh(m, client);
    m.m_isNew = false;
    m.m_isModified = false;
    m.m_isDeleted = false;
    m.m_relationModified = false;
    m.m_isStored = true;
  }

  static bool createObject(Member& m, PolicyRule* rule, cim::CIMClient* client) {
    if (!client || !rule) return false;
    cim::CIMInstance instance(Traits::kClass);
    instance.setProperty(schema::kSystemCreationClassName,
                         cim::CIMValue(cim::String(schema::kComputerSystemClass)));
    instance.setProperty(schema::kSystemName, cim::CIMValue(rule->GetSystemName(client)));
    instance.setProperty(schema::kPolicyRuleCreationClassName,
                         cim::CIMValue(cim::String(schema::kRuleClass)));
    instance.setProperty(schema::kPolicyRuleName, cim::CIMValue(rule->m_name));
    instance.setProperty(schema::kCreationClassName, cim::CIMValue(cim::String(Traits::kClass)));
    instance.setProperty(Traits::kNameProperty, cim::CIMValue(m.m_name));
    Traits::writeValues(m, instance);
    Traits::path(m) = contract::createMember(*client, instance, m.m_instanceCreateInDoubt,
                                             Traits::kAssociationClass, schema::kPartComponent);
    m.m_isModified = false;
    m.m_isNew = false;
    m.m_isDeleted = false;
    m.m_relationPending = true;
    return true;
  }

  static bool modifyObject(Member& m, cim::CIMClient* client) {
    if (!client || !contract::hasPath(Traits::path(m))) return false;
    cim::CIMInstance instance = contract::fetch(*client, Traits::path(m));
    Traits::writeValues(m, instance);
    contract::store(*client, instance);
    m.m_isModified = false;
    m.m_isNew = false;
    return true;
  }

  static bool deleteObject(Member& m, cim::CIMClient* client) {
    if (!client) return false;
    if (contract::hasPath(m.m_relationPath)) {
      contract::remove(*client, m.m_relationPath);
    } else if (contract::hasPath(Traits::path(m))) {
      // Built by a result handler, or its association's create went without
      // an answer: the association is found by the reference to the member.
      contract::removeReferencing(*client, Traits::kAssociationClass, schema::kPartComponent,
                                  Traits::path(m));
    }
    if (!contract::hasPath(Traits::path(m))) return false;
    contract::remove(*client, Traits::path(m));
    m.m_isNew = false;
    if (Traits::kDeleteClearsModified) m.m_isModified = false;
    m.m_isDeleted = false;
    return true;
  }

  static bool createRelation(Member& m, PolicyRule* rule, cim::CIMClient* client) {
    if (!client || !rule || !contract::hasPath(rule->m_rulePath) ||
        !contract::hasPath(Traits::path(m))) {
      return false;
    }
    m.m_relationPath = contract::create(
        *client, association(*rule, m, cim::CIMInstance(Traits::kAssociationClass)),
        m.m_relationCreateInDoubt);
    m.m_relationModified = false;
    m.m_relationPending = false;
    return true;
  }

  static bool updateRelation(Member& m, PolicyRule* rule, cim::CIMClient* client) {
    if (!client || !rule || !contract::hasPath(rule->m_rulePath) ||
        !contract::hasPath(m.m_relationPath)) {
      return false;
    }
    contract::store(*client, association(*rule, m, contract::fetch(*client, m.m_relationPath)));
    m.m_relationModified = false;
    return true;
  }

  static bool commit(Member& m, PolicyRule* rule, cim::CIMClient* client) {
    if (!client || !rule) return false;

    if (m.m_isDeleted && (Traits::kDeleteBeforeRecreate || !rule->m_recreated)) {
      // A member with nothing on the server (never created) needs no request.
      if (contract::hasPath(Traits::path(m)) || contract::hasPath(m.m_relationPath)) {
        if (!deleteObject(m, client)) return false;
      }
      m.m_isDeleted = false;
      m.m_isStored = false;
      m.m_relationPending = false;
      m.m_mustRecreate = false;
      if (!rule->m_recreated) {
        // What was edited after the mark went with the deleted instance.
        m.m_isModified = false;
        m.m_relationModified = false;
        return true;
      }
    }

    if (m.m_relationPending && !m.m_isNew) {
      // The instance was created by an earlier commit whose association
      // creation failed: complete it, without a second instance.
      if (!createRelation(m, rule, client)) return false;
      m.m_isStored = true;
      m.m_mustRecreate = false;
    } else if (m.m_isNew || rule->m_recreated || m.m_mustRecreate) {
      if (!createObject(m, rule, client)) return false;
      if (!createRelation(m, rule, client)) return false;
      m.m_isNew = false;
      m.m_isStored = true;
      m.m_mustRecreate = false;
      return true;
    }

    if (m.m_isModified) {
      if (!modifyObject(m, client)) return false;
      m.m_isModified = false;
      m.m_isStored = true;
    }
    if (m.m_relationModified && m.m_isStored) {
      if (!updateRelation(m, rule, client)) return false;
      m.m_relationModified = false;
    }
    return true;
  }

 private:
  static cim::CIMInstance association(const PolicyRule& rule, const Member& m,
                                      cim::CIMInstance association) {
    association.setProperty(schema::kGroupComponent, cim::CIMValue(rule.m_rulePath));
    association.setProperty(schema::kPartComponent, cim::CIMValue(Traits::path(m)));
    Traits::writeAssociationValues(m, association);
    return association;
  }
};

}  // namespace persistence

#endif
