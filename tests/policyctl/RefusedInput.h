#ifndef VELA_TESTS_POLICYCTL_REFUSEDINPUT_H
#define VELA_TESTS_POLICYCTL_REFUSEDINPUT_H

// Input that a CIMOM would refuse (text that is not UTF-8, control
// characters XML cannot carry) or that names nothing (an empty name):
// policyctl refuses it itself, the same way whatever the repository.

#include <functional>
#include <string>
#include <vector>

#include "PolicyctlSupport.h"

namespace policyctl_test {

// Runs each refused input through `run` (policyctl with the case's
// arguments) on a repository that holds the rule of createWebRule, expecting
// status 2, the exact line on standard error and no output.
void expectEachInputRefused(const std::function<RunResult(const std::vector<std::string>&)>& run);

}  // namespace policyctl_test

#endif
