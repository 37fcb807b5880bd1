#ifndef POLICYCTL_RULESETTINGS_H
#define POLICYCTL_RULESETTINGS_H

#include <string>

#include <CLI/CLI.hpp>

#include <vela/policy/PolicyRule.h>

namespace policyctl {

// The rule settings a command line may give (create and set): each one is
// applied only when its option was given.
struct RuleSettings {
  std::string description;
  int conditionListType = 0;
  int sequencedActions = 0;
  int enabled = 0;
  int executionStrategy = 0;
  int decisionStrategy = 0;

  CLI::Option* descriptionOption = nullptr;
  CLI::Option* conditionListTypeOption = nullptr;
  CLI::Option* sequencedActionsOption = nullptr;
  CLI::Option* enabledOption = nullptr;
  CLI::Option* executionStrategyOption = nullptr;
  CLI::Option* decisionStrategyOption = nullptr;

  // Adds --description and the five numeric options (0 to 65535) to `command`.
  void addOptions(CLI::App& command);
  // Throws: Failure kUsage when a description given cannot be stored
  // (checkText).
  void check() const;
  // True when at least one of the options was given.
  bool anyGiven() const;
  // Calls the rule's setter of every option given.
  void applyTo(PolicyRule& rule) const;
};

}  // namespace policyctl

#endif
