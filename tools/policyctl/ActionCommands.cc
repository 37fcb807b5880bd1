// The commands that edit a rule's actions: add-action, modify-action,
// delete-action.

#include "CommandRegistry.h"
#include "DecimalOption.h"
#include "Failure.h"
#include "InputCheck.h"
#include "MemberEdit.h"

namespace policyctl {
namespace {

// Filled by the parser, read later by the command's callback. The option pointers tell a given
// value from a default: `--order 0` and no --order both leave `order` at 0.
struct ActionArguments {
  std::string rule;
  std::string name;
  bool log = true;
  int order = 0;
  CLI::Option* logOption = nullptr;
  CLI::Option* orderOption = nullptr;
};

// Requires an option that addActionOptions has registered; the pointers are null until then.
bool given(const CLI::Option* option) { return option->count() > 0; }

// The parser keeps references to the fields of `a`, so `a` must stay where it is until the command
// has run.
void addActionOptions(CLI::App& command, ActionArguments& a, const char* logHelp) {
  command.add_option("RULE", a.rule, "The rule's name")->required();
  command.add_option("NAME", a.name, "The action's name")->required();
  // Both spellings belong to one option, the `!` form storing false, so given(logOption) holds for
  // --log and --no-log alike.
  a.logOption = command.add_flag("--log,!--no-log", a.log, logHelp);
  // 65535 is the largest unsigned short, so the narrowing casts in the edits below lose no digits.
  a.orderOption = command.add_option("--order", a.order, "The action's place, 0 to 65535")
                      ->transform(decimalNumber(65535));
}

void addAction(Context& context, const ActionArguments& a) {
  checkName("action name", a.name);
  MemberEdit edit{MemberEdit::kAdd,
                  "action",
                  a.rule,
                  a.name,
                  [&a](PolicyRule& rule) {
                    const cim::String name(a.name);
                    // Without --order the shorter overload runs, so the field's default 0 is not
                    // passed as if the user had asked for it.
                    if (given(a.orderOption)) {
                      return rule.AddAction(name, cim::Bool(a.log),
                                            static_cast<unsigned short>(a.order));
                    }
                    return rule.AddAction(name, cim::Bool(a.log));
                  },
                  "Added action " + quote(a.name) + " to rule " + quote(a.rule) + "."};
  runMemberEdit(context, edit);
}

void modifyAction(Context& context, const ActionArguments& a) {
  // Without this check the last return of the edit would run and turn logging on, because `log`
  // defaults to true.
  if (!given(a.logOption) && !given(a.orderOption)) {
    throw Failure(ExitStatus::kUsage,
                  "modify-action: nothing to change; give --log, --no-log or --order");
  }
  MemberEdit edit{MemberEdit::kChange,
                  "action",
                  a.rule,
                  a.name,
                  [&a](PolicyRule& rule) {
                    const cim::String name(a.name);
                    const unsigned short order = static_cast<unsigned short>(a.order);
                    if (given(a.logOption) && given(a.orderOption)) {
                      return rule.ModifyAction(name, cim::Bool(a.log), order);
                    }
                    if (given(a.orderOption)) {
                      // The cast picks the overload that takes an order alone. An order above
                      // 32767 travels as the negative short with the same 16 bits: 40000 is passed
                      // as -25536.
                      return rule.ModifyAction(name, static_cast<short>(order));
                    }
                    // Reached only when the log option alone was given, so the order is left out
                    // of the call.
                    return rule.ModifyAction(name, cim::Bool(a.log));
                  },
                  "Modified action " + quote(a.name) + " of rule " + quote(a.rule) + "."};
  runMemberEdit(context, edit);
}

}  // namespace

void addActionCommands(CommandRegistry& registry) {
  // The callbacks run after this function has returned, so the arguments they refer to are held by
  // the registry and not on the stack.
  ActionArguments& add = registry.hold<ActionArguments>();
  CLI::App* addCommand = registry.addEditing("add-action", "Add an action to a rule.",
                                             [&add](Context& context) { addAction(context, add); });
  addActionOptions(*addCommand, add, "Log when the action is carried out (the default)");

  ActionArguments& modify = registry.hold<ActionArguments>();
  CLI::App* modifyCommand =
      registry.addEditing("modify-action", "Change an action; only the options given change.",
                          [&modify](Context& context) { modifyAction(context, modify); });
  addActionOptions(*modifyCommand, modify, "Turn logging on (--log) or off (--no-log)");

  // Delete registers just the two names, so `logOption` and `orderOption` stay null here and
  // given() must not be called on them.
  ActionArguments& remove = registry.hold<ActionArguments>();
  CLI::App* deleteCommand = registry.addEditing(
      "delete-action", "Delete an action from a rule.", [&remove](Context& context) {
        // Built inside the callback because the names, which are copied into the edit and its
        // message, are filled in by parsing.
        MemberEdit edit{
            MemberEdit::kDelete,
            "action",
            remove.rule,
            remove.name,
            [&remove](PolicyRule& rule) { return rule.DeleteAction(cim::String(remove.name)); },
            "Deleted action " + quote(remove.name) + " from rule " + quote(remove.rule) + "."};
        runMemberEdit(context, edit);
      });
  deleteCommand->add_option("RULE", remove.rule, "The rule's name")->required();
  deleteCommand->add_option("NAME", remove.name, "The action's name")->required();
}

}  // namespace policyctl
