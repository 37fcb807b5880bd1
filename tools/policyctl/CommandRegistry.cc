#include "CommandRegistry.h"

namespace policyctl {

CLI::App* CommandRegistry::add(const std::string& name, const std::string& description,
                               Access access, Action action) {
  CLI::App* command = m_app.add_subcommand(name, description);
  m_entries.push_back(Command{command, access, std::move(action)});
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
  context.finishEditing();
}

}  // namespace policyctl
