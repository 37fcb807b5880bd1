#ifndef POLICYCTL_TERMINALPROMPT_H
#define POLICYCTL_TERMINALPROMPT_H

#include <string>

namespace policyctl {

// Writes `prompt` to the controlling terminal and reads one line from it with
// echo turned off; echo is restored before returning, also when reading
// fails. Returns the line without its end; empty when there is no terminal.
std::string promptWithoutEcho(const std::string& prompt);

}  // namespace policyctl

#endif
