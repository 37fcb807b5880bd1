#ifndef VELA_POLICY_SCHEMANAMES_H
#define VELA_POLICY_SCHEMANAMES_H

// The class and property names of the policy schema (vela-policy.mof): the
// one vocabulary of every server operation of the library, and of a program
// that reads or writes the policy classes itself. They are names on the
// server, so they are spelled exactly as the schema spells them
// ("PolicyDecisionStragety" included).

namespace schema {

// Classes.
constexpr const char kComputerSystemClass[] = "Vantrel_UnitaryComputerSystem";
constexpr const char kRuleClass[] = "Vantrel_PraxetPolicyRule";
constexpr const char kConditionClass[] = "Vantrel_PraxetPolicyCondition";
constexpr const char kActionClass[] = "Vantrel_PraxetPolicyAction";
constexpr const char kConditionAssociationClass[] = "Vantrel_PraxetPolicyConditionInPolicyRule";
constexpr const char kActionAssociationClass[] = "Vantrel_PraxetPolicyActionInPolicyRule";

// Identity of rule, condition and action instances.
constexpr const char kCreationClassName[] = "CreationClassName";
constexpr const char kSystemCreationClassName[] = "SystemCreationClassName";
constexpr const char kSystemName[] = "SystemName";
constexpr const char kPolicyRuleCreationClassName[] = "PolicyRuleCreationClassName";
constexpr const char kPolicyRuleName[] = "PolicyRuleName";
constexpr const char kPolicyConditionName[] = "PolicyConditionName";
constexpr const char kPolicyActionName[] = "PolicyActionName";

// Rule instance.
constexpr const char kDescription[] = "Description";
constexpr const char kGroupName[] = "GroupName";
constexpr const char kConditionListType[] = "ConditionListType";
constexpr const char kSequencedActions[] = "SequencedActions";
constexpr const char kEnabled[] = "Enabled";
constexpr const char kExecutionStrategy[] = "ExecutionStrategy";
constexpr const char kPolicyDecisionStrategy[] = "PolicyDecisionStragety";
constexpr const char kIndObject[] = "IndObject";

// Condition instance.
constexpr const char kTargetInstance[] = "TargetInstance";
constexpr const char kTargetVariable[] = "TargetVariable";
constexpr const char kTargetValue[] = "TargetValue";
constexpr const char kConditionType[] = "ConditionType";

// Action instance.
constexpr const char kDoActionLogging[] = "DoActionLogging";

// Associations.
constexpr const char kGroupComponent[] = "GroupComponent";
constexpr const char kPartComponent[] = "PartComponent";
constexpr const char kGroupNumber[] = "GroupNumber";
constexpr const char kConditionNegated[] = "ConditionNegated";
constexpr const char kActionOrder[] = "ActionOrder";

// Computer system: the property read, matched exactly, and the name used
// when the server offers none.
constexpr const char kName[] = "Name";
constexpr const char kDefaultSystemName[] = "Linux";

}  // namespace schema

#endif
