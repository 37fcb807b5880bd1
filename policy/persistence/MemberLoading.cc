/*
 * Turns one association instance into a rule member: the reference names the member, the loading
 * constructor reads it, the association supplies its per-rule values, and the rule's Add files it.
 * Until the rule's map holds the member, a unique_ptr owns it, so an exception or a refused name
 * frees it.
 */
#include "persistence/MemberLoading.h"

#include <memory>

#include <vela/policy/PolicyRule.h>
#include <vela/policy/PropertyReaders.h>
#include <vela/policy/SchemaNames.h>

namespace loading {

namespace {

// Hands `member` to the rule's pointer form of Add; keeps ownership with the
// rule only when the rule actually filed it.
template <class Member, class Map>
void file(std::unique_ptr<Member> member, Map& map, bool (PolicyRule::*add)(Member*),
          PolicyRule& rule) {
  // Kept for the comparison below, while `member` still owns the object.
  Member* raw = member.get();
  (rule.*add)(raw);
  // The map, not Add's result, decides ownership: only if the entry under this name is this very
  // object does the unique_ptr let go.
  auto it = map.find(raw->m_name);
  if (it != map.end() && it->second == raw) member.release();
}

}  // namespace

void addConditionFrom(const cim::CIMInstance& association, const cim::CIMObjectPath& relationPath,
                      PolicyRule& rule, cim::CIMClient* client) {
  cim::CIMObjectPath part = getCIMObjectPathValue(association, schema::kPartComponent);
  unsigned short groupNumber = getCIMUInt16Value(association, schema::kGroupNumber);
  cim::Bool negated = getCIMBoolValue(association, schema::kConditionNegated);
  // Reads the condition through `client`; if that throws, the rule is untouched.
  std::unique_ptr<PolicyCondition> condition(new PolicyCondition(part, client));
  condition->SetConditionNegated(negated, false);
  condition->SetGroupNumber(groupNumber, false);
  if (relationPath) condition->m_relationPath = relationPath;
  file(std::move(condition), rule.m_conditions,
       static_cast<bool (PolicyRule::*)(PolicyCondition*)>(&PolicyRule::AddCondition), rule);
}

void addActionFrom(const cim::CIMInstance& association, const cim::CIMObjectPath& relationPath,
                   PolicyRule& rule, cim::CIMClient* client) {
  cim::CIMObjectPath part = getCIMObjectPathValue(association, schema::kPartComponent);
  unsigned short order = getCIMUInt16Value(association, schema::kActionOrder);
  std::unique_ptr<PolicyAction> action(new PolicyAction(part, client));
  action->SetActionOrder(order, false);
  if (relationPath) action->m_relationPath = relationPath;
  // The cast picks the pointer overload of AddAction.
  file(std::move(action), rule.m_actions,
       static_cast<bool (PolicyRule::*)(PolicyAction*)>(&PolicyRule::AddAction), rule);
}

}  // namespace loading
