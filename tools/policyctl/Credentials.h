#ifndef POLICYCTL_CREDENTIALS_H
#define POLICYCTL_CREDENTIALS_H

#include <string>

#include "Endpoint.h"
#include "GlobalOptions.h"

namespace policyctl {

// The password for `endpoint`, from the first source that has one:
// --password-file FILE (its first line), the environment variable
// VELA_PASSWORD, or a prompt on the terminal without echo when the URL names
// a user and standard input is a terminal. Empty when the endpoint needs none
// (no user, or not http(s)) or no source has one.
// Without options.mayPrompt there is no prompt.
// Throws: Failure kUsage when the password file cannot be read, is not a
// regular file, may be read by its group or others, or has a first line
// over 4 KB; when the URL names a user, no source has a password and
// options.mayPrompt is false.
std::string obtainPassword(const GlobalOptions& options, const Endpoint& endpoint);

// The first line of the file at `path`, without its line end.
// Throws: Failure kUsage naming `path` when it cannot be read.
std::string readPasswordFile(const std::string& path);

}  // namespace policyctl

#endif
