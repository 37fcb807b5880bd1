#ifndef VELA_TESTS_PERSISTENCE_COMMITSCENARIOS_H
#define VELA_TESTS_PERSISTENCE_COMMITSCENARIOS_H

// The commits that fault tests replay with a failure at each server call in
// turn: a new rule with members, mixed edits of a stored rule, a rename with
// the mark, a delete.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <vela/cim/CIMClient.h>
#include <vela/policy/PolicyRule.h>

#include "PolicyStore.h"

namespace persistence_test {

struct Scenario {
  const char* name;
  // Prepares the store through `direct` and returns the rule, with its staged
  // edits, ready for the commit through `client`.
  std::function<std::unique_ptr<PolicyRule>(cim::CIMClient& direct, cim::CIMClient& client)>
      prepare;
};

// The four scenarios.
const std::vector<Scenario>& commitScenarios();

// What one fault-free commit of the scenario does: its number of calls, the
// repository it leaves, and the rule's state, which is also what a fresh
// load shows.
struct Outcome {
  std::size_t calls = 0;
  std::vector<std::string> contents;
  std::string state;
};
Outcome faultFreeCommit(const Scenario& scenario, Backend backend);

}  // namespace persistence_test

#endif
