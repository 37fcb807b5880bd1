// The two result handlers: the association-to-member step for a caller that
// runs the enumeration itself. Unlike the rule's loader they work on the
// delivered instance, do not empty the map first, and leave the member's
// association path empty.

#include <vela/policy/AssociatorActionHandler.h>
#include <vela/policy/AssociatorConditionHandler.h>
#include <vela/policy/PolicyRule.h>
#include <vela/policy/PropertyReaders.h>
#include <vela/policy/SchemaNames.h>

#include "persistence/MemberLoading.h"

namespace {

bool accepts(const cim::CIMObjectPath& groupComponent, const PolicyRule* rule,
             const cim::CIMInstance& association) {
  return rule && groupComponent.equals(getCIMObjectPathValue(association, schema::kGroupComponent));
}

}  // namespace

AssociatorConditionHandler::AssociatorConditionHandler(const cim::CIMObjectPath& groupComponent,
                                                       PolicyRule* rule, cim::CIMClient* client)
    : m_groupComponent(groupComponent), m_rule(rule), m_client(client) {}

AssociatorConditionHandler::~AssociatorConditionHandler() = default;

void AssociatorConditionHandler::doHandle(const cim::CIMInstance& association) {
  if (!accepts(m_groupComponent, m_rule, association)) return;
  loading::addConditionFrom(association, cim::CIMObjectPath(cim::CIMNULL), *m_rule, m_client);
}

AssociatorActionHandler::AssociatorActionHandler(const cim::CIMObjectPath& groupComponent,
                                                 PolicyRule* rule, cim::CIMClient* client)
    : m_groupComponent(groupComponent), m_rule(rule), m_client(client) {}

AssociatorActionHandler::~AssociatorActionHandler() = default;

void AssociatorActionHandler::doHandle(const cim::CIMInstance& association) {
  if (!accepts(m_groupComponent, m_rule, association)) return;
  loading::addActionFrom(association, cim::CIMObjectPath(cim::CIMNULL), *m_rule, m_client);
}
