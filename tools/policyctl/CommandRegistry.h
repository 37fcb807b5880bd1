#ifndef POLICYCTL_COMMANDREGISTRY_H
#define POLICYCTL_COMMANDREGISTRY_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "Context.h"

namespace policyctl {

// The subcommands of the command line and what each one runs. A command
// module adds its subcommands with add(), binds its options to values it
// keeps with hold(), and the chosen one runs after parsing (run()).
class CommandRegistry {
 public:
  using Action = std::function<void(Context&)>;

  // What a command does to the store. Every command says which: an editing
  // one runs as one transaction where the store has them (Context).
  enum class Access { kReads, kEdits };

  // One registered subcommand.
  struct Command {
    CLI::App* command;
    Access access;
    Action action;
  };

  explicit CommandRegistry(CLI::App& app) : m_app(app) {}
  CommandRegistry(const CommandRegistry&) = delete;
  CommandRegistry& operator=(const CommandRegistry&) = delete;

  // Adds the subcommand `name`; `action` runs when it is chosen. Returns the
  // subcommand, for its options; it lives as long as the App.
  CLI::App* add(const std::string& name, const std::string& description, Access access,
                Action action);

  // As add(), for a command that writes: it also takes --dry-run, which
  // runs `action` through runDryRun (DryRun.h) instead.
  CLI::App* addEditing(const std::string& name, const std::string& description, Action action);

  // A value that lives as long as the registry, to bind options to.
  template <class T>
  T& hold() {
    auto value = std::make_shared<T>();
    m_values.push_back(value);
    return *value;
  }

  // The subcommand that was parsed, or null when none was.
  const Command* chosen() const;

  // Runs `command` in `context`: an editing command inside one transaction
  // (Context::beginEditing), committed before its output is written.
  // Throws: what the command and the commit throw; the output held for a
  // rolled-back transaction is then dropped.
  static void run(const Command& command, Context& context);
  // Runs `action` as an editing command: for a command registered as
  // reading that decides by its options that it writes (check --repair).
  static void runEditing(const Action& action, Context& context);

 private:
  CLI::App& m_app;
  std::vector<Command> m_entries;
  std::vector<std::shared_ptr<void>> m_values;
};

// Registration of each command module (one file each).
void addRuleQueryCommands(CommandRegistry& registry);
void addRuleEditCommands(CommandRegistry& registry);
void addConditionCommands(CommandRegistry& registry);
void addActionCommands(CommandRegistry& registry);
void addDemoCommand(CommandRegistry& registry);
void addCheckCommand(CommandRegistry& registry);
void addRuleSetCommands(CommandRegistry& registry);

}  // namespace policyctl

#endif
