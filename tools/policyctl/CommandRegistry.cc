#include "CommandRegistry.h"

#include "DryRun.h"

namespace policyctl {

CLI::App* CommandRegistry::add(const std::string& name, const std::string& description,
                               Action action) {
  CLI::App* command = m_app.add_subcommand(name, description);
  m_entries.push_back(Entry{command, std::move(action)});
  return command;
}

CLI::App* CommandRegistry::addEditing(const std::string& name, const std::string& description,
                                      Action action) {
  bool& dryRun = hold<bool>();
  CLI::App* command = add(name, description, [&dryRun, action](Context& context) {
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

const CommandRegistry::Action* CommandRegistry::chosen() const {
  for (const Entry& entry : m_entries) {
    if (entry.command->parsed()) return &entry.action;
  }
  return nullptr;
}

}  // namespace policyctl
