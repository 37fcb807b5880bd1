#ifndef POLICYCTL_CONNECTION_H
#define POLICYCTL_CONNECTION_H

#include <memory>
#include <ostream>
#include <string>

#include <vela/cim/CIMClient.h>

#include "Endpoint.h"
#include "GlobalOptions.h"

namespace policyctl {

// The client a command works through, and what it needs to report failures.
struct Connection {
  std::unique_ptr<cim::CIMClient> client;
  // Where the client points, without any password: for messages.
  std::string where;
  // The password in use, empty when none: messages are scrubbed of it.
  std::string password;
};

// What a command does with the repository. A command that only reads opens
// an embedded repository file that is ready for policies read-only
// (sqlite:PATH?mode=ro), so a file the user may read but not write can be
// read; one that must first be made ready is opened as for writing.
enum class Access { kRead, kWrite };

// Resolves --url (or the default repository file), the namespace and the
// credentials.
// Throws: Failure kUsage for a bad --url; Failure kRepository when the
// default data directory cannot be made.
Endpoint selectEndpoint(const GlobalOptions& options);

// Opens a client on `endpoint` in options.nameSpace.
//
// An embedded repository (memory:, sqlite:) whose URL carries no parameters
// of its own is made ready for policies: when the namespace does not declare
// the computer-system class, the policy schema (locateSchema) is compiled
// into it, and when it holds no computer system, one is created
// (CreationClassName and Name "Vantrel_UnitaryComputerSystem" and this host's
// name). A namespace that declares no class at all is made so only when it
// is kDefaultNameSpace or options.createNamespace is set. A real CIMOM is
// never changed: it serves its own classes.
//
// Throws: Failure kNotFound for a namespace the repository lacks and may not
// make; Failure (usage, repository) and what CIMClient throws (bad URL,
// unusable repository file, CIM and transport errors); `connection.password`
// is set before anything can throw, so the caller can scrub messages.
//
// A CIMOM's requests wait options.timeoutSeconds (when not 0) to connect and
// for each reply; with options.debug each one is traced as a line on
// `debugLog`: "policyctl: debug: OPERATION TARGET: HTTP STATUS, OUTCOME, N ms".
void openConnection(const GlobalOptions& options, const Endpoint& endpoint, Connection& connection,
                    Access access = Access::kWrite, std::ostream* debugLog = nullptr);

}  // namespace policyctl

#endif
