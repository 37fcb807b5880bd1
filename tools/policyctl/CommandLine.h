#ifndef POLICYCTL_COMMANDLINE_H
#define POLICYCTL_COMMANDLINE_H

#include <ostream>

namespace policyctl {

// Parses the command line, runs the chosen command and returns the exit
// status (ExitStatus). Help goes to `out` with status 0; every failure is one
// line "policyctl: <what failed>" on `err`. Never throws.
int runCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace policyctl

#endif
