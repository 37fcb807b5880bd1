#ifndef POLICYCTL_ERRORMAPPING_H
#define POLICYCTL_ERRORMAPPING_H

#include <exception>
#include <string>

#include "Failure.h"

namespace policyctl {

// Turns whatever a command threw into the Failure the user sees: a Failure
// as it is; a CIMException as a server error naming its status code and
// description; a transport failure by its kind (connection, authentication,
// TLS); a MOF error as a repository failure; anything else as internal.
// Every occurrence of `secret` (the password in use, when not empty) in the
// message is replaced by "***", so no layer below can leak it.
// Requires: `error` is not null.
Failure describeFailure(std::exception_ptr error, const std::string& secret);

// `text` with every occurrence of `secret` replaced by "***"; `text` itself
// when `secret` is empty.
std::string redact(std::string text, const std::string& secret);

}  // namespace policyctl

#endif
