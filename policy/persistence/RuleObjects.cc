/*
 * Finds what a rule instance owns on the server and deletes it from a list of paths. For
 * conditions and then actions, findRuleObjects lists the association names, picks out those of the
 * rule, gathers candidate members from three sources and drops the ones another rule still refers
 * to. Matching reads only the keys in the paths, so no instance is fetched. The list passes
 * through the caller, which may act on it before handing it to removeRuleObjects, as RemoveRetired
 * does to carry over members memory lacked.
 */
#include "persistence/RuleObjects.h"

#include <vela/cim/CIMValue.h>
#include <vela/cim/Enumeration.h>

#include <vela/policy/SchemaNames.h>

#include "contract/ServerContract.h"

namespace persistence {

namespace {

struct MemberKind {
  const char* memberClass;
  const char* associationClass;
};

const MemberKind kMemberKinds[] = {
    {schema::kConditionClass, schema::kConditionAssociationClass},
    {schema::kActionClass, schema::kActionAssociationClass},
};

std::vector<cim::CIMObjectPath> allNames(cim::CIMClient& client, const char* className) {
  std::vector<cim::CIMObjectPath> names;
  cim::CIMObjectPathEnumeration found = client.enumInstanceNamesE(className);
  while (found.hasMoreElements()) names.push_back(found.nextElement());
  return names;
}

// The reference held by key `role` of `association`; null when it holds none.
cim::CIMObjectPath referenceOf(const cim::CIMObjectPath& association, const char* role) {
  const cim::CIMValue value = contract::keyValue(association, role);
  cim::CIMObjectPath target(cim::CIMNULL);
  if (value.isNull() || value.isArray() || value.getType() != cim::CIMDataType::REFERENCE) {
    return target;
  }
  value.get(target);
  return target;
}

bool contains(const std::vector<cim::CIMObjectPath>& paths, const cim::CIMObjectPath& path) {
  for (const cim::CIMObjectPath& p : paths) {
    if (p.equals(path)) return true;
  }
  return false;
}

// Drops null paths, such as a PartComponent that referenceOf could not read, and keeps the order
// in which paths were first seen.
void addOnce(std::vector<cim::CIMObjectPath>& paths, const cim::CIMObjectPath& path) {
  if (contract::hasPath(path) && !contains(paths, path)) paths.push_back(path);
}

// Two null values do not match, so a key missing on both sides is no evidence of a link;
// keyedUnder handles the missing rule keys itself before calling.
bool sameText(const cim::CIMValue& a, const cim::CIMValue& b, bool ignoreCase) {
  if (a.isNull() || b.isNull() || a.getType() != cim::CIMDataType::STRING ||
      b.getType() != cim::CIMDataType::STRING || a.isArray() || b.isArray()) {
    return false;
  }
  cim::String x, y;
  a.get(x);
  b.get(y);
  return ignoreCase ? x.equalsIgnoreCase(y) : x.equals(y);
}

// Whether the member instance `member` is keyed under the rule: the rule's
// name, the rule's class and, when the rule's path names them, its system.
bool keyedUnder(const cim::CIMObjectPath& member, const cim::CIMObjectPath& rulePath,
                const cim::String& ruleName) {
  using contract::keyValue;
  if (!sameText(keyValue(member, schema::kPolicyRuleName), cim::CIMValue(ruleName), false)) {
    return false;
  }
  const cim::CIMValue ruleClass = keyValue(rulePath, schema::kCreationClassName);
  // A rule path without the class key is taken to be of the standard rule class. Class names
  // compare without case, as CIM treats them; rule and system names compare exactly.
  const cim::CIMValue ownClass =
      ruleClass.isNull() ? cim::CIMValue(cim::String(schema::kRuleClass)) : ruleClass;
  if (!sameText(keyValue(member, schema::kPolicyRuleCreationClassName), ownClass, true)) {
    return false;
  }
  const cim::CIMValue system = keyValue(rulePath, schema::kSystemName);
  return system.isNull() || sameText(keyValue(member, schema::kSystemName), system, false);
}

}  // namespace

RuleObjects findRuleObjects(cim::CIMClient& client, const cim::CIMObjectPath& rulePath,
                            const cim::String& ruleName, const KnownObjects& known) {
  cim::String name = ruleName;
  const cim::CIMValue keyedName = contract::keyValue(rulePath, schema::kPolicyRuleName);
  // The path's key wins over the name passed in. At a rename m_name already holds the new name
  // when RetireInstance copies it, while the old members are still keyed under the old one.
  if (!keyedName.isNull() && keyedName.getType() == cim::CIMDataType::STRING) keyedName.get(name);

  RuleObjects found;
  found.rulePath = rulePath;
  for (const MemberKind& kind : kMemberKinds) {
    std::vector<cim::CIMObjectPath>& associations = kind.memberClass == schema::kConditionClass
                                                        ? found.conditionAssociations
                                                        : found.actionAssociations;
    const std::vector<cim::CIMObjectPath> links = allNames(client, kind.associationClass);
    // Marks by index which links are this rule's, so the shared test below looks only at the
    // others.
    std::vector<bool> ours(links.size(), false);
    std::vector<cim::CIMObjectPath> candidates;
    for (std::size_t i = 0; i < links.size(); ++i) {
      if (!rulePath.equals(referenceOf(links[i], schema::kGroupComponent))) continue;
      ours[i] = true;
      associations.push_back(links[i]);
      addOnce(candidates, referenceOf(links[i], schema::kPartComponent));
    }
    // Catches members that no association names, for example when a commit stopped between making
    // the member and its association.
    for (const cim::CIMObjectPath& member : allNames(client, kind.memberClass)) {
      if (keyedUnder(member, rulePath, name)) addOnce(candidates, member);
    }
    for (const cim::CIMObjectPath& member : known.members) {
      if (member.getClassCIMName().equals(kind.memberClass)) addOnce(candidates, member);
    }
    // A member another rule's association also names is that rule's too.
    for (const cim::CIMObjectPath& member : candidates) {
      // If link 0 is ours and link 1 another rule's, and both name member M, link 0 is skipped,
      // link 1 sets shared, and M stays off the list while link 0 is still listed for deletion.
      bool shared = false;
      for (std::size_t i = 0; i < links.size() && !shared; ++i) {
        shared = !ours[i] && member.equals(referenceOf(links[i], schema::kPartComponent));
      }
      if (!shared) found.members.push_back(member);
    }
    for (const cim::CIMObjectPath& link : known.associations) {
      if (link.getClassCIMName().equals(kind.associationClass)) addOnce(associations, link);
    }
  }
  return found;
}

void removeRuleObjects(cim::CIMClient& client, const RuleObjects& objects) {
  for (const cim::CIMObjectPath& link : objects.conditionAssociations)
    contract::remove(client, link);
  for (const cim::CIMObjectPath& link : objects.actionAssociations) contract::remove(client, link);
  for (const cim::CIMObjectPath& member : objects.members) contract::remove(client, member);
  contract::remove(client, objects.rulePath);
}

}  // namespace persistence
