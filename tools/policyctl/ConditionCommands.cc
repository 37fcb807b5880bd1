// The commands that edit a rule's conditions: add-condition,
// modify-condition, delete-condition.

#include "CommandRegistry.h"
#include "DecimalOption.h"
#include "Failure.h"
#include "InputCheck.h"
#include "MemberEdit.h"
#include "Operators.h"

namespace policyctl {
namespace {

// The option values of one condition command. The Option pointers tell a value that was given from
// a default: --group 0 and no --group both leave `group` at 0. delete-condition does not set the
// pointers, so given() must not be called on its arguments.
struct ConditionArguments {
  std::string rule;
  std::string name;
  std::string instance;
  std::string variable;
  std::string op;
  std::string value;
  // An added condition without --group goes into group 0.
  int group = 0;
  CLI::Option* instanceOption = nullptr;
  CLI::Option* variableOption = nullptr;
  CLI::Option* opOption = nullptr;
  CLI::Option* valueOption = nullptr;
  CLI::Option* groupOption = nullptr;
};

bool given(const CLI::Option* option) { return option->count() > 0; }

// RULE and NAME, then the five field options; `required` for add-condition.
void addConditionOptions(CLI::App& command, ConditionArguments& a, bool required) {
  command.add_option("RULE", a.rule, "The rule's name")->required();
  command.add_option("NAME", a.name, "The condition's name")->required();
  a.instanceOption =
      command.add_option("--instance", a.instance, "The managed instance")->required(required);
  a.variableOption =
      command.add_option("--variable", a.variable, "The instance's variable compared")
          ->required(required);
  a.opOption =
      command.add_option("--op", a.op, "The comparison: < == > >= != <=")->required(required);
  a.valueOption =
      command.add_option("--value", a.value, "The value compared with")->required(required);
  // Optional for both commands. The limit of 65535 is what lets the later casts to unsigned short
  // keep the value whole.
  a.groupOption = command.add_option("--group", a.group, "The condition group, 0 to 65535")
                      ->transform(decimalNumber(65535));
}

// The fields given, checked before anything is opened.
void checkFields(const ConditionArguments& a) {
  if (given(a.instanceOption)) checkText("instance", a.instance);
  if (given(a.variableOption)) checkText("variable", a.variable);
  if (given(a.valueOption)) checkText("value", a.value);
}

void addCondition(Context& context, const ConditionArguments& a) {
  checkName("condition name", a.name);
  checkFields(a);
  // Parsed before runMemberEdit, along with the other checks, so that a bad operator is found
  // before the rule is touched. One operator gives two stored fields, a condition type and a
  // negation flag.
  const Comparison comparison = parseOperator(a.op);
  MemberEdit edit{MemberEdit::kAdd,
                  "condition",
                  a.rule,
                  a.name,
                  [&a, comparison](PolicyRule& rule) {
                    // The library's own result is passed on, so a refused add reaches
                    // runMemberEdit as false.
                    return rule.AddCondition(
                        cim::String(a.name), cim::String(a.instance), cim::String(a.variable),
                        cim::String(a.value), comparison.conditionType,
                        static_cast<unsigned short>(a.group), cim::Bool(comparison.negated));
                  },
                  "Added condition " + quote(a.name) + " to rule " + quote(a.rule) + "."};
  runMemberEdit(context, edit);
}

void modifyCondition(Context& context, const ConditionArguments& a) {
  // Tests whether options were given, not their values, so --group 0 alone is a valid change.
  // Without this test a call with no field options would report a modification that changed
  // nothing.
  if (!given(a.instanceOption) && !given(a.variableOption) && !given(a.opOption) &&
      !given(a.valueOption) && !given(a.groupOption)) {
    throw Failure(ExitStatus::kUsage,
                  "modify-condition: nothing to change; give --instance, --variable, --op, "
                  "--value or --group");
  }
  checkFields(a);
  // A placeholder; the edit reads it only when --op was given.
  Comparison comparison{0, false};
  if (given(a.opOption)) comparison = parseOperator(a.op);
  MemberEdit edit{MemberEdit::kChange,
                  "condition",
                  a.rule,
                  a.name,
                  [&a, comparison](PolicyRule& rule) {
                    const cim::String name(a.name);
                    // The results of the Modify calls below are not looked at, so an unknown name
                    // has to be caught here. Returning false leaves the rule as it was.
                    if (rule.m_conditions.count(name) == 0) return false;
                    if (given(a.instanceOption))
                      rule.ModifyConditionTargetInstance(name, cim::String(a.instance));
                    if (given(a.variableOption))
                      rule.ModifyConditionTargetVariable(name, cim::String(a.variable));
                    // Type and negation are set together. Changing the type alone would keep the
                    // old negation and could turn the new comparison into its opposite.
                    if (given(a.opOption)) {
                      rule.ModifyConditionConditionType(name, comparison.conditionType);
                      rule.ModifyConditionConditionNegated(name, cim::Bool(comparison.negated));
                    }
                    if (given(a.valueOption))
                      rule.ModifyConditionTargetValue(name, cim::String(a.value));
                    if (given(a.groupOption))
                      rule.ModifyConditionGroupNumber(name, static_cast<unsigned short>(a.group));
                    // Reached once the condition exists; the edits are then staged in `rule`,
                    // field by field, and fields not given keep their values.
                    return true;
                  },
                  "Modified condition " + quote(a.name) + " of rule " + quote(a.rule) + "."};
  runMemberEdit(context, edit);
}

}  // namespace

void addConditionCommands(CommandRegistry& registry) {
  // Held by the registry because the options and the action keep references to it after this
  // function has returned. Each command has its own set, so their defaults and pointers do not
  // mix.
  ConditionArguments& add = registry.hold<ConditionArguments>();
  CLI::App* addCommand = registry.addEditing(
      "add-condition",
      "Add a condition: the rule applies when VARIABLE of INSTANCE compares with VALUE "
      "by OP.",
      [&add](Context& context) { addCondition(context, add); });
  addConditionOptions(*addCommand, add, true);

  ConditionArguments& modify = registry.hold<ConditionArguments>();
  CLI::App* modifyCommand =
      registry.addEditing("modify-condition", "Change a condition; only the options given change.",
                          [&modify](Context& context) { modifyCondition(context, modify); });
  // With `required` false the field options may be left out, and modifyCondition checks that at
  // least one is there.
  addConditionOptions(*modifyCommand, modify, false);

  ConditionArguments& remove = registry.hold<ConditionArguments>();
  CLI::App* deleteCommand = registry.addEditing(
      "delete-condition", "Delete a condition from a rule.", [&remove](Context& context) {
        // Built inside the action, not at registration: `remove` is empty until parsing has filled
        // it, and the names are copied into the edit and its message here.
        MemberEdit edit{
            MemberEdit::kDelete,
            "condition",
            remove.rule,
            remove.name,
            [&remove](PolicyRule& rule) { return rule.DeleteCondition(cim::String(remove.name)); },
            "Deleted condition " + quote(remove.name) + " from rule " + quote(remove.rule) + "."};
        runMemberEdit(context, edit);
      });
  deleteCommand->add_option("RULE", remove.rule, "The rule's name")->required();
  deleteCommand->add_option("NAME", remove.name, "The condition's name")->required();
}

}  // namespace policyctl
