/*
 * Binds a rule's settings to command-line options, then checks and applies just those the user
 * gave. addOptions must run first, because the other methods read the option pointers it fills in.
 * CLI11 writes parsed values into the members by reference, so the object must stay in place until
 * parsing ends.
 */
#include "RuleSettings.h"

#include "DecimalOption.h"
#include "InputCheck.h"

namespace policyctl {
namespace {

CLI::Option* addSetting(CLI::App& command, const char* name, int& value, const char* what) {
  // The transform runs on the argument's text, before CLI11 converts it to int.
  return command.add_option(name, value, what)->transform(decimalNumber(65535));
}

// Counts occurrences instead of looking at the value, so an explicit 0 still differs from an
// option left out. The pointer must not be null.
bool given(const CLI::Option* option) { return option->count() > 0; }

// Keeps the value only within 0 to 65535; 65536 would wrap to 0.
unsigned short u16(int value) { return static_cast<unsigned short>(value); }

}  // namespace

void RuleSettings::addOptions(CLI::App& command) {
  descriptionOption = command.add_option("--description", description, "Free text");
  conditionListTypeOption = addSetting(command, "--condition-list-type", conditionListType,
                                       "ConditionListType, 0 to 65535");
  sequencedActionsOption =
      addSetting(command, "--sequenced-actions", sequencedActions, "SequencedActions, 0 to 65535");
  enabledOption = addSetting(command, "--enabled", enabled, "Enabled, 0 to 65535");
  executionStrategyOption = addSetting(command, "--execution-strategy", executionStrategy,
                                       "ExecutionStrategy, 0 to 65535");
  decisionStrategyOption = addSetting(command, "--decision-strategy", decisionStrategy,
                                      "PolicyDecisionStragety (the schema's spelling, which "
                                      "stored data relies on: other CIM tools query it so), "
                                      "0 to 65535");
}

void RuleSettings::check() const {
  if (given(descriptionOption)) checkText("description", description);
}

bool RuleSettings::anyGiven() const {
  return given(descriptionOption) || given(conditionListTypeOption) ||
         given(sequencedActionsOption) || given(enabledOption) || given(executionStrategyOption) ||
         given(decisionStrategyOption);
}

// With `--enabled 0` alone, count() is 1, so SetEnabled(0) is called and the other settings keep
// their values.
void RuleSettings::applyTo(PolicyRule& rule) const {
  if (given(descriptionOption)) rule.SetComments(cim::String(description));
  if (given(conditionListTypeOption)) rule.SetConditionListType(u16(conditionListType));
  if (given(sequencedActionsOption)) rule.SetSequencedActions(u16(sequencedActions));
  if (given(enabledOption)) rule.SetEnabled(u16(enabled));
  if (given(executionStrategyOption)) rule.SetExecutionStrategy(u16(executionStrategy));
  if (given(decisionStrategyOption)) rule.SetPolicyDecisionStrategy(u16(decisionStrategy));
}

}  // namespace policyctl
