/*
 * Builds object paths and instance properties for the tests from plain strings. The path functions
 * start from path(), which sets class and namespace, and then append keys in a fixed order; the
 * association functions first build a rule path and a member path and store both as reference
 * keys. The add functions put one typed value into an instance the caller owns and return the
 * result of setProperty.
 */
#include "PolicyObjects.h"

namespace xml_test {

using namespace cim;

namespace {

const char* const kSystemClass = "Vantrel_UnitaryComputerSystem";
const char* const kRuleClass = "Vantrel_PraxetPolicyRule";

CIMObjectPath path(const char* cls, const std::string& ns) {
  // The braces matter: with parentheses this line would declare a function named p that takes a
  // CIMName.
  CIMObjectPath p{CIMName(cls)};
  p.setNameSpace(String(ns));
  return p;
}

// Conditions and actions differ only in class and in nameKey. Both nameKey values,
// PolicyActionName and PolicyConditionName, sort between CreationClassName and
// PolicyRuleCreationClassName, so adding the key second keeps the keys in name order; a new kind
// of member has to fit there too.
CIMObjectPath memberPath(const char* cls, const char* nameKey, const std::string& rule,
                         const std::string& member, const std::string& ns) {
  CIMObjectPath p = path(cls, ns);
  p.addKey("CreationClassName", CIMValue(cls));
  p.addKey(nameKey, CIMValue(String(member)));
  p.addKey("PolicyRuleCreationClassName", CIMValue(kRuleClass));
  p.addKey("PolicyRuleName", CIMValue(String(rule)));
  p.addKey("SystemCreationClassName", CIMValue(kSystemClass));
  p.addKey("SystemName", CIMValue("host1"));
  return p;
}

CIMObjectPath association(const char* cls, const CIMObjectPath& rule, const CIMObjectPath& member,
                          const std::string& ns) {
  CIMObjectPath p = path(cls, ns);
  p.addKey("GroupComponent", CIMValue(rule));
  p.addKey("PartComponent", CIMValue(member));
  return p;
}

}  // namespace

// Mixes XML markup, both quote characters, a newline and UTF-8 of two and three bytes. The space
// after \x92 ends that escape; without it the d of "done" would be read as a further hex digit.
const char* const kWebloadDescription =
    "Web load a<b & \"c\" 'd'\nline 2: caf\xC3\xA9 \xE2\x86\x92 done";

CIMObjectPath systemPath(const std::string& name, const std::string& ns) {
  CIMObjectPath p = path(kSystemClass, ns);
  p.addKey("CreationClassName", CIMValue(kSystemClass));
  p.addKey("Name", CIMValue(String(name)));
  return p;
}

CIMObjectPath rulePath(const std::string& rule, const std::string& ns) {
  CIMObjectPath p = path(kRuleClass, ns);
  p.addKey("CreationClassName", CIMValue(kRuleClass));
  p.addKey("PolicyRuleName", CIMValue(String(rule)));
  p.addKey("SystemCreationClassName", CIMValue(kSystemClass));
  p.addKey("SystemName", CIMValue("host1"));
  return p;
}

CIMObjectPath conditionPath(const std::string& rule, const std::string& condition,
                            const std::string& ns) {
  return memberPath("Vantrel_PraxetPolicyCondition", "PolicyConditionName", rule, condition, ns);
}

CIMObjectPath actionPath(const std::string& rule, const std::string& action,
                         const std::string& ns) {
  return memberPath("Vantrel_PraxetPolicyAction", "PolicyActionName", rule, action, ns);
}

CIMObjectPath conditionInRulePath(const std::string& rule, const std::string& condition,
                                  const std::string& ns) {
  return association("Vantrel_PraxetPolicyConditionInPolicyRule", rulePath(rule, ns),
                     conditionPath(rule, condition, ns), ns);
}

CIMObjectPath actionInRulePath(const std::string& rule, const std::string& action,
                               const std::string& ns) {
  return association("Vantrel_PraxetPolicyActionInPolicyRule", rulePath(rule, ns),
                     actionPath(rule, action, ns), ns);
}

CIMInstance& addString(CIMInstance& inst, const char* name, const char* value) {
  return inst.setProperty(name, CIMValue(value));
}

CIMInstance& addUInt16(CIMInstance& inst, const char* name, unsigned short value) {
  return inst.setProperty(name, CIMValue(value));
}

CIMInstance& addBoolean(CIMInstance& inst, const char* name, bool value) {
  return inst.setProperty(name, CIMValue(value));
}

// CIMNULL says nothing about a type, so STRING is passed beside it.
CIMInstance& addNullString(CIMInstance& inst, const char* name) {
  return inst.setProperty(CIMProperty(name, CIMValue(CIMNULL), CIMDataType(CIMDataType::STRING)));
}

CIMInstance& addReference(CIMInstance& inst, const char* name, const CIMObjectPath& ref) {
  return inst.setProperty(name, CIMValue(ref));
}

}  // namespace xml_test
