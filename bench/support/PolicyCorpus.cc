#include "PolicyCorpus.h"

#include <cstdio>

#include <vela/cim/Bool.h>
#include <vela/cim/CIMValue.h>

namespace vela_bench {

using cim::CIMInstance;
using cim::CIMObjectPath;
using cim::CIMValue;
using cim::String;

namespace {

constexpr const char kSystemClass[] = "Vantrel_UnitaryComputerSystem";
constexpr const char kRuleClass[] = "Vantrel_PraxetPolicyRule";
constexpr const char kConditionClass[] = "Vantrel_PraxetPolicyCondition";
constexpr const char kActionClass[] = "Vantrel_PraxetPolicyAction";
constexpr const char kConditionAssociationClass[] = "Vantrel_PraxetPolicyConditionInPolicyRule";
constexpr const char kActionAssociationClass[] = "Vantrel_PraxetPolicyActionInPolicyRule";

String numbered(const char* format, int n) {
  char text[256];
  std::snprintf(text, sizeof text, format, n);
  return String(text);
}

CIMValue uint16(int n) { return CIMValue(static_cast<unsigned short>(n)); }

// The identifying properties every member instance starts with.
CIMInstance memberInstance(const char* className, const String& ruleName) {
  CIMInstance instance(className);
  instance.setProperty("SystemCreationClassName", CIMValue(kSystemClass));
  instance.setProperty("SystemName", CIMValue(kSystemName));
  instance.setProperty("PolicyRuleCreationClassName", CIMValue(kRuleClass));
  instance.setProperty("PolicyRuleName", CIMValue(ruleName));
  instance.setProperty("CreationClassName", CIMValue(className));
  return instance;
}

}  // namespace

void addComputerSystem(cim::CIMClient& client) {
  CIMInstance system(kSystemClass);
  system.setProperty("CreationClassName", CIMValue(kSystemClass));
  system.setProperty("Name", CIMValue(kSystemName));
  system.setProperty("ElementName", CIMValue("Management server, rack 4 <dc1>"));
  client.createInstance(system);
}

CIMInstance ruleInstance(int index) {
  CIMInstance rule(kRuleClass);
  rule.setProperty("CreationClassName", CIMValue(kRuleClass));
  rule.setProperty("SystemCreationClassName", CIMValue(kSystemClass));
  rule.setProperty("SystemName", CIMValue(kSystemName));
  rule.setProperty("PolicyRuleName", CIMValue(String(kGroup) + numbered("rule-%04d", index)));
  rule.setProperty("Description",
                   CIMValue(numbered("Page the on-call team when web node %d runs hot & its "
                                     "queue stays \"long\" (> 500 requests)",
                                     index)));
  rule.setProperty("GroupName", CIMValue(kGroup));
  rule.setProperty("ConditionListType", uint16(1));
  rule.setProperty("SequencedActions", uint16(2));
  rule.setProperty("Enabled", uint16(1));
  rule.setProperty("ExecutionStrategy", uint16(2));
  rule.setProperty("PolicyDecisionStragety", uint16(1));
  return rule;
}

CIMInstance conditionInstance(const String& ruleName, int index) {
  CIMInstance condition = memberInstance(kConditionClass, ruleName);
  condition.setProperty("PolicyConditionName", CIMValue(numbered("cpu-load-%02d", index)));
  condition.setProperty(
      "TargetInstance",
      CIMValue(numbered("root/cimv2:Linux_Processor.DeviceID=\"cpu%d\",SystemName=\"web-07\"",
                        index)));
  condition.setProperty("TargetVariable", CIMValue("LoadPercentage"));
  condition.setProperty("TargetValue", CIMValue(numbered("%d <= load & load < 95", 80 + index)));
  condition.setProperty("ConditionType", uint16(index % 3));
  return condition;
}

CIMInstance actionInstance(const String& ruleName, int index) {
  CIMInstance action = memberInstance(kActionClass, ruleName);
  action.setProperty("PolicyActionName", CIMValue(numbered("notify-on-call-%02d", index)));
  action.setProperty("DoActionLogging", CIMValue(cim::Bool(index % 2 == 0)));
  return action;
}

CIMInstance conditionAssociation(const CIMObjectPath& rule, const CIMObjectPath& condition,
                                 int index) {
  CIMInstance association(kConditionAssociationClass);
  association.setProperty("GroupComponent", CIMValue(rule));
  association.setProperty("PartComponent", CIMValue(condition));
  association.setProperty("GroupNumber", uint16(index % 2));
  association.setProperty("ConditionNegated", CIMValue(cim::Bool(index % 4 == 3)));
  return association;
}

CIMInstance actionAssociation(const CIMObjectPath& rule, const CIMObjectPath& action, int index) {
  CIMInstance association(kActionAssociationClass);
  association.setProperty("GroupComponent", CIMValue(rule));
  association.setProperty("PartComponent", CIMValue(action));
  association.setProperty("ActionOrder", uint16(index + 1));
  return association;
}

CIMObjectPath addRule(cim::CIMClient& client, int index, int conditions, int actions) {
  const CIMInstance rule = ruleInstance(index);
  const String ruleName = rule.getPropertyValue("PolicyRuleName").toString();
  const CIMObjectPath rulePath = client.createInstance(rule);
  for (int i = 0; i < conditions; ++i) {
    const CIMObjectPath condition = client.createInstance(conditionInstance(ruleName, i));
    client.createInstance(conditionAssociation(rulePath, condition, i));
  }
  for (int i = 0; i < actions; ++i) {
    const CIMObjectPath action = client.createInstance(actionInstance(ruleName, i));
    client.createInstance(actionAssociation(rulePath, action, i));
  }
  return rulePath;
}

std::vector<CIMObjectPath> addRules(cim::CIMClient& client, int count, int conditions,
                                    int actions) {
  std::vector<CIMObjectPath> rules;
  rules.reserve(count);
  for (int i = 0; i < count; ++i) rules.push_back(addRule(client, i, conditions, actions));
  return rules;
}

}  // namespace vela_bench
