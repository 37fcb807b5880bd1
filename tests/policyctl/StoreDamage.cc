/*
 * Builds broken or partial policy data by writing single instances through a CIM client, and looks
 * up and counts what a store holds. A test usually takes a path from rule(), member() or
 * addMember() and hands it to associate(); leaving out that last step gives a member no rule
 * refers to, and a path from onSystem() gives a reference to another system. The object keeps only
 * a reference to the caller's client, which must outlive it. Look-ups that find nothing throw
 * std::runtime_error.
 */
#include "StoreDamage.h"

#include <stdexcept>

#include <vela/cim/CIMInstance.h>
#include <vela/cim/CIMValue.h>

namespace policyctl_test {
namespace {

const char kSystemClass[] = "Vantrel_UnitaryComputerSystem";
const char kRuleClass[] = "Vantrel_PraxetPolicyRule";

const char* memberClass(Member kind) {
  return kind == Member::kCondition ? "Vantrel_PraxetPolicyCondition"
                                    : "Vantrel_PraxetPolicyAction";
}
const char* associationClass(Member kind) {
  return kind == Member::kCondition ? "Vantrel_PraxetPolicyConditionInPolicyRule"
                                    : "Vantrel_PraxetPolicyActionInPolicyRule";
}
const char* nameKey(Member kind) {
  return kind == Member::kCondition ? "PolicyConditionName" : "PolicyActionName";
}

// A key that the path lacks reads as an empty string, so the look-ups below pass over such a path
// instead of failing on it.
std::string keyText(const cim::CIMObjectPath& path, const char* key) {
  const cim::CIMValue value = path.getKeyValue(key);
  return value ? value.toString().toStdString() : std::string();
}

}  // namespace

// The system the library names in what it creates: that of the stored
// rules (a server without a computer system gets an empty name).
std::string StoreDamage::systemName() {
  // The first rule stands for all of them, so at least one must be stored before a member can be
  // added without naming a system.
  cim::CIMObjectPathEnumeration rules = m_client.enumInstanceNamesE(kRuleClass);
  if (!rules.hasMoreElements()) throw std::runtime_error("the store has no rule");
  return keyText(rules.nextElement(), "SystemName");
}

// Only the rule's name is compared. If rules on two systems share it, the first one enumerated is
// returned.
cim::CIMObjectPath StoreDamage::rule(const std::string& name) {
  cim::CIMObjectPathEnumeration rules = m_client.enumInstanceNamesE(kRuleClass);
  while (rules.hasMoreElements()) {
    const cim::CIMObjectPath path = rules.nextElement();
    if (keyText(path, "PolicyRuleName") == name) return path;
  }
  throw std::runtime_error("no rule " + name);
}

cim::CIMObjectPath StoreDamage::member(Member kind, const std::string& name) {
  cim::CIMObjectPathEnumeration members = m_client.enumInstanceNamesE(memberClass(kind));
  while (members.hasMoreElements()) {
    const cim::CIMObjectPath path = members.nextElement();
    // The owning rule is not looked at: when two rules have a condition of the same name, the
    // first one enumerated is returned.
    if (keyText(path, nameKey(kind)) == name) return path;
  }
  throw std::runtime_error("no member " + name);
}

// The rule name is written as given and not looked up, so a member can be made for a rule that
// does not exist.
cim::CIMObjectPath StoreDamage::addMember(Member kind, const std::string& ruleName,
                                          const std::string& name, const std::string& value,
                                          const std::string& system) {
  cim::CIMInstance member(memberClass(kind));
  member.setProperty("SystemCreationClassName", cim::CIMValue(kSystemClass));
  member.setProperty("SystemName",
                     cim::CIMValue(cim::String(system.empty() ? systemName() : system)));
  member.setProperty("PolicyRuleCreationClassName", cim::CIMValue(kRuleClass));
  member.setProperty("PolicyRuleName", cim::CIMValue(cim::String(ruleName)));
  member.setProperty("CreationClassName", cim::CIMValue(memberClass(kind)));
  member.setProperty(nameKey(kind), cim::CIMValue(cim::String(name)));
  if (kind == Member::kCondition) {
    member.setProperty("TargetInstance", cim::CIMValue("web01"));
    member.setProperty("TargetVariable", cim::CIMValue(cim::String(name)));
    member.setProperty("TargetValue", cim::CIMValue(cim::String(value)));
    // The cast picks the 16-bit CIMValue constructor; a plain 2 is an int and would not make a
    // value of that type.
    member.setProperty("ConditionType", cim::CIMValue(static_cast<unsigned short>(2)));
  } else {
    // Any text but "true", the empty string included, turns logging off.
    member.setProperty("DoActionLogging", cim::CIMValue(cim::Bool(value == "true")));
  }
  return m_client.createInstance(member);
}

// Both paths are stored as references just as they come, with no look-up here, so either may name
// something that is not in the store.
cim::CIMObjectPath StoreDamage::associate(Member kind, const cim::CIMObjectPath& rule,
                                          const cim::CIMObjectPath& member, unsigned short number) {
  cim::CIMInstance association(associationClass(kind));
  association.setProperty("GroupComponent", cim::CIMValue(rule));
  association.setProperty("PartComponent", cim::CIMValue(member));
  if (kind == Member::kCondition) {
    association.setProperty("GroupNumber", cim::CIMValue(number));
    association.setProperty("ConditionNegated", cim::CIMValue(cim::Bool(false)));
  } else {
    association.setProperty("ActionOrder", cim::CIMValue(number));
  }
  return m_client.createInstance(association);
}

// Changes a path and not the store, and needs no client, which is why it can be static.
cim::CIMObjectPath StoreDamage::onSystem(cim::CIMObjectPath path, const std::string& system) {
  path.addKey("SystemName", cim::CIMValue(cim::String(system)));
  return path;
}

// All five entries are set even when a class has no instances, so the maps of two calls can be
// compared directly, for instance before and after a repair.
std::map<std::string, std::size_t> StoreDamage::counts() {
  std::map<std::string, std::size_t> counts;
  auto count = [this](const char* className) {
    return m_client.enumInstanceNamesE(className).numberOfElements();
  };
  counts["Rule"] = count(kRuleClass);
  counts["Condition"] = count(memberClass(Member::kCondition));
  counts["Action"] = count(memberClass(Member::kAction));
  counts["ConditionAssoc"] = count(associationClass(Member::kCondition));
  counts["ActionAssoc"] = count(associationClass(Member::kAction));
  return counts;
}

}  // namespace policyctl_test
