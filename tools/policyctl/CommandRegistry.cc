#include "CommandRegistry.h"

namespace policyctl {

CLI::App* CommandRegistry::add(const std::string& name, const std::string& description,
                               Action action) {
  CLI::App* command = m_app.add_subcommand(name, description);
  m_entries.push_back(Entry{command, std::move(action)});
  return command;
}

const CommandRegistry::Action* CommandRegistry::chosen() const {
  for (const Entry& entry : m_entries) {
    if (entry.command->parsed()) return &entry.action;
  }
  return nullptr;
}

}  // namespace policyctl
