/*
 * Keeps the list of subcommands with their actions and runs the one that was parsed. Options write
 * into values the registry holds, and the actions read them after parsing. An editing action runs
 * between beginEditing and either finishEditing or abandonEditing.
 */
#include "CommandRegistry.h"

#include "DryRun.h"

namespace policyctl {

CLI::App* CommandRegistry::add(const std::string& name, const std::string& description,
                               Access access, Action action) {
  CLI::App* command = m_app.add_subcommand(name, description);
  m_entries.push_back(Command{command, access, std::move(action)});
  return command;
}

CLI::App* CommandRegistry::addEditing(const std::string& name, const std::string& description,
                                      Action action) {
  bool& dryRun = hold<bool>();
  // `dryRun` may be captured by reference because the registry holds it; `action` is copied, as
  // the parameter is gone by then.
  CLI::App* command = add(name, description, Access::kEdits, [&dryRun, action](Context& context) {
    if (dryRun) {
      runDryRun(context, action);
    } else {
      action(context);
    }
  });
  command->add_flag("--dry-run", dryRun,
                    "Print the CIM writes the command would send, in order, and send none");
  return command;
}

const CommandRegistry::Command* CommandRegistry::chosen() const {
  for (const Command& entry : m_entries) {
    if (entry.command->parsed()) return &entry;
  }
  return nullptr;
}

void CommandRegistry::run(const Command& command, Context& context) {
  if (command.access == Access::kReads) {
    command.action(context);
    return;
  }
  runEditing(command.action, context);
}

void CommandRegistry::runEditing(const Action& action, Context& context) {
  context.beginEditing();
  try {
    action(context);
  } catch (...) {
    context.abandonEditing();
    throw;
  }
  // Outside the try block: when the commit fails, finishEditing drops the held output itself.
  context.finishEditing();
}

}  // namespace policyctl
