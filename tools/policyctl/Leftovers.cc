/*
 * Finds and finishes what an interrupted delete or rename left on the server. For a delete, it
 * looks up the member instance by its keys and removes it only when no association points to it.
 * For a rename, continuesRename first decides whether two rules are halves of the same move, and
 * stageMissingMembers then copies over what the target lacks. Staging changes only the rule object
 * in memory, so the caller still has to commit it.
 */
#include "Leftovers.h"

#include <vela/cim/CIMObjectPath.h>
#include <vela/cim/CIMValue.h>
#include <vela/cim/Enumeration.h>
#include <vela/policy/SchemaNames.h>

namespace policyctl {
namespace {

struct MemberClasses {
  const char* member;
  const char* association;
  const char* nameKey;
};

// Any kind other than "condition" is taken as an action, so callers must pass one of the two words
// exactly.
MemberClasses classesOf(const std::string& memberKind) {
  if (memberKind == "condition") {
    return {schema::kConditionClass, schema::kConditionAssociationClass,
            schema::kPolicyConditionName};
  }
  return {schema::kActionClass, schema::kActionAssociationClass, schema::kPolicyActionName};
}

bool keyIs(const cim::CIMObjectPath& path, const char* key, const cim::String& value) {
  const cim::CIMValue held = path.getKeyValue(key);
  // The type is checked before the text is compared, so a numeric or array key does not match a
  // name that merely reads the same.
  return held && held.getType() == cim::CIMDataType::STRING && !held.isArray() &&
         held.toString().equals(value);
}

bool referredTo(cim::CIMClient& client, const char* associationClass,
                const cim::CIMObjectPath& member) {
  cim::CIMObjectPathEnumeration links = client.enumInstanceNamesE(associationClass);
  while (links.hasMoreElements()) {
    const cim::CIMValue part = links.nextElement().getKeyValue(schema::kPartComponent);
    // Links whose part is null, an array or not a reference are passed over, since no path can be
    // read from them.
    if (!part || part.getType() != cim::CIMDataType::REFERENCE || part.isArray()) continue;
    cim::CIMObjectPath target;
    part.get(target);
    if (target.equals(member)) return true;
  }
  return false;
}

bool sameCondition(const PolicyCondition& a, const PolicyCondition& b) {
  return a.m_targetInstance.equals(b.m_targetInstance) &&
         a.m_targetVariable.equals(b.m_targetVariable) && a.m_targetValue.equals(b.m_targetValue) &&
         a.m_conditionType == b.m_conditionType && a.m_groupNumber == b.m_groupNumber &&
         bool(a.m_negated) == bool(b.m_negated);
}

bool sameAction(const PolicyAction& a, const PolicyAction& b) {
  return bool(a.m_doLog) == bool(b.m_doLog) && a.m_actionOrder == b.m_actionOrder;
}

// Compares only names found in both maps. With a source of {a, b} and a target of {a}, only "a" is
// checked: "b" counts as not yet moved and does not speak against the rename.
template <class Map, class Same>
bool sharedMembersAgree(const Map& source, const Map& target, Same same) {
  for (const auto& entry : source) {
    auto it = target.find(entry.first);
    if (it != target.end() && !same(*entry.second, *it->second)) return false;
  }
  return true;
}

}  // namespace

bool removeLeftoverMember(cim::CIMClient& client, const PolicyRule& rule,
                          const std::string& memberKind, const std::string& member) {
  const MemberClasses classes = classesOf(memberKind);
  cim::CIMObjectPathEnumeration names = client.enumInstanceNamesE(classes.member);
  while (names.hasMoreElements()) {
    const cim::CIMObjectPath path = names.nextElement();
    // Both keys must match, because another rule may have a member of the same name.
    if (!keyIs(path, schema::kPolicyRuleName, rule.m_name) ||
        !keyIs(path, classes.nameKey, cim::String(member))) {
      continue;
    }
    // This check must come before the delete: an instance still linked is a live member, and
    // removing it would leave an association pointing at nothing.
    if (referredTo(client, classes.association, path)) return false;
    client.deleteInstance(path);
    return true;
  }
  return false;
}

bool continuesRename(const PolicyRule& source, const std::string& sourceGroup,
                     const PolicyRule& target, const std::string& targetGroup) {
  // The rule names are left out on purpose, as they are what a rename changes. One differing
  // setting or shared member is enough to refuse, so that an unrelated rule is not merged into.
  return sourceGroup == targetGroup && source.m_description.equals(target.m_description) &&
         source.m_conditionListType == target.m_conditionListType &&
         source.m_enabled == target.m_enabled &&
         source.m_executionStrategy == target.m_executionStrategy &&
         source.m_policyDecisionStrategy == target.m_policyDecisionStrategy &&
         source.m_sequencedActions == target.m_sequencedActions &&
         sharedMembersAgree(source.m_conditions, target.m_conditions, sameCondition) &&
         sharedMembersAgree(source.m_actions, target.m_actions, sameAction);
}

int stageMissingMembers(const PolicyRule& source, PolicyRule& target) {
  int staged = 0;
  for (const auto& entry : source.m_conditions) {
    const PolicyCondition& c = *entry.second;
    // AddCondition refuses a name the target already holds, so no lookup is needed first, and only
    // accepted adds are counted.
    if (target.AddCondition(c.m_name, c.m_targetInstance, c.m_targetVariable, c.m_targetValue,
                            c.m_conditionType, c.m_groupNumber, c.m_negated)) {
      ++staged;
    }
  }
  for (const auto& entry : source.m_actions) {
    const PolicyAction& a = *entry.second;
    if (target.AddAction(a.m_name, a.m_doLog, a.m_actionOrder)) ++staged;
  }
  return staged;
}

}  // namespace policyctl
