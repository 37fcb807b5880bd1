/*
 * Builds the policy data that the benchmarks store and fetch: a computer system, rules, and each
 * rule's conditions and actions with the associations that tie them to it. The values depend only
 * on the index and names passed in, so repeated runs work on the same data. The instance builders
 * only fill in properties; addComputerSystem, addRule and addRules write to the client. Some texts
 * contain <, & or quotes, which have to be escaped when they travel as XML.
 */
#include "PolicyCorpus.h"

#include <cstdio>

#include <vela/cim/Bool.h>
#include <vela/cim/CIMValue.h>
#include <vela/policy/SchemaNames.h>

namespace vela_bench {

using cim::CIMInstance;
using cim::CIMObjectPath;
using cim::CIMValue;
using cim::String;

namespace {

// `format` must hold exactly one int conversion. Text beyond 255 characters is cut off.
String numbered(const char* format, int n) {
  char text[256];
  std::snprintf(text, sizeof text, format, n);
  return String(text);
}

// The cast selects the 16-bit value type, where a plain int would give CIMValue another type.
// Values above 65535 wrap: 65536 becomes 0.
CIMValue uint16(int n) { return CIMValue(static_cast<unsigned short>(n)); }

// The identifying properties every member instance starts with.
CIMInstance memberInstance(const char* className, const String& ruleName) {
  // `ruleName` must equal the owning rule's kPolicyRuleName, since these properties are how a
  // member names its rule.
  CIMInstance instance(className);
  instance.setProperty(schema::kSystemCreationClassName, CIMValue(schema::kComputerSystemClass));
  instance.setProperty(schema::kSystemName, CIMValue(kSystemName));
  instance.setProperty(schema::kPolicyRuleCreationClassName, CIMValue(schema::kRuleClass));
  instance.setProperty(schema::kPolicyRuleName, CIMValue(ruleName));
  instance.setProperty(schema::kCreationClassName, CIMValue(className));
  return instance;
}

}  // namespace

void addComputerSystem(cim::CIMClient& client) {
  CIMInstance system(schema::kComputerSystemClass);
  system.setProperty(schema::kCreationClassName, CIMValue(schema::kComputerSystemClass));
  // The same kSystemName goes into the rules, conditions and actions, which refer to this system
  // by it.
  system.setProperty(schema::kName, CIMValue(kSystemName));
  system.setProperty("ElementName", CIMValue("Management server, rack 4 <dc1>"));
  client.createInstance(system);
}

CIMInstance ruleInstance(int index) {
  CIMInstance rule(schema::kRuleClass);
  rule.setProperty(schema::kCreationClassName, CIMValue(schema::kRuleClass));
  rule.setProperty(schema::kSystemCreationClassName, CIMValue(schema::kComputerSystemClass));
  rule.setProperty(schema::kSystemName, CIMValue(kSystemName));
  // The number is padded to four digits: index 7 ends in rule-0007, while 12345 is written in
  // full, so names stay distinct.
  rule.setProperty(schema::kPolicyRuleName,
                   CIMValue(String(kGroup) + numbered("rule-%04d", index)));
  rule.setProperty(schema::kDescription,
                   CIMValue(numbered("Page the on-call team when web node %d runs hot & its "
                                     "queue stays \"long\" (> 500 requests)",
                                     index)));
  rule.setProperty(schema::kGroupName, CIMValue(kGroup));
  rule.setProperty(schema::kConditionListType, uint16(1));
  rule.setProperty(schema::kSequencedActions, uint16(2));
  rule.setProperty(schema::kEnabled, uint16(1));
  rule.setProperty(schema::kExecutionStrategy, uint16(2));
  rule.setProperty(schema::kPolicyDecisionStrategy, uint16(1));
  return rule;
}

CIMInstance conditionInstance(const String& ruleName, int index) {
  CIMInstance condition = memberInstance(schema::kConditionClass, ruleName);
  // Two digits are a minimum, not a limit: 3 gives cpu-load-03 and 1000000 gives cpu-load-1000000,
  // so large stores get distinct names too.
  condition.setProperty(schema::kPolicyConditionName, CIMValue(numbered("cpu-load-%02d", index)));
  condition.setProperty(
      schema::kTargetInstance,
      CIMValue(
          numbered("root/cimv2:Linux_Processor.DeviceID=\"cpu%d\",SystemName=\"web-07\"", index)));
  condition.setProperty(schema::kTargetVariable, CIMValue("LoadPercentage"));
  // Only the lower bound moves with the index: 0 gives "80 <= load & load < 95" and 4 gives "84 <=
  // load & load < 95".
  condition.setProperty(schema::kTargetValue,
                        CIMValue(numbered("%d <= load & load < 95", 80 + index)));
  // Cycles through 0, 1 and 2, so index 3 is back at 0.
  condition.setProperty(schema::kConditionType, uint16(index % 3));
  return condition;
}

CIMInstance actionInstance(const String& ruleName, int index) {
  CIMInstance action = memberInstance(schema::kActionClass, ruleName);
  action.setProperty(schema::kPolicyActionName, CIMValue(numbered("notify-on-call-%02d", index)));
  // Logging is on for even indexes and off for odd ones.
  action.setProperty(schema::kDoActionLogging, CIMValue(cim::Bool(index % 2 == 0)));
  return action;
}

CIMInstance conditionAssociation(const CIMObjectPath& rule, const CIMObjectPath& condition,
                                 int index) {
  CIMInstance association(schema::kConditionAssociationClass);
  association.setProperty(schema::kGroupComponent, CIMValue(rule));
  association.setProperty(schema::kPartComponent, CIMValue(condition));
  // Alternates between groups 0 and 1. With five conditions, indexes 0, 2 and 4 fall in group 0,
  // and 1 and 3 in group 1.
  association.setProperty(schema::kGroupNumber, uint16(index % 2));
  // One in four is negated, starting at index 3; those indexes are odd, so negated conditions are
  // in group 1.
  association.setProperty(schema::kConditionNegated, CIMValue(cim::Bool(index % 4 == 3)));
  return association;
}

CIMInstance actionAssociation(const CIMObjectPath& rule, const CIMObjectPath& action, int index) {
  CIMInstance association(schema::kActionAssociationClass);
  association.setProperty(schema::kGroupComponent, CIMValue(rule));
  association.setProperty(schema::kPartComponent, CIMValue(action));
  // Orders count from 1, so the action at index 0 comes first with order 1.
  association.setProperty(schema::kActionOrder, uint16(index + 1));
  return association;
}

CIMObjectPath addRule(cim::CIMClient& client, int index, int conditions, int actions) {
  const CIMInstance rule = ruleInstance(index);
  const String ruleName = rule.getPropertyValue(schema::kPolicyRuleName).toString();
  // The rule is created before its members because the associations need the path that the
  // repository returns for it.
  const CIMObjectPath rulePath = client.createInstance(rule);
  for (int i = 0; i < conditions; ++i) {
    const CIMObjectPath condition = client.createInstance(conditionInstance(ruleName, i));
    // Created after its condition for the same reason. Each condition or action thus costs two
    // creates: 5 of each make 1 + 10 + 10 = 21 instances for a rule.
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
  // Indexes start at 0 on each call, so a second call on the same client would build rules with
  // the same names again. The paths come back in index order.
  for (int i = 0; i < count; ++i) rules.push_back(addRule(client, i, conditions, actions));
  return rules;
}

}  // namespace vela_bench
