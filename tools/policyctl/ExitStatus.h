#ifndef POLICYCTL_EXITSTATUS_H
#define POLICYCTL_EXITSTATUS_H

namespace policyctl {

// The process exit status of each class of failure. Scripts test these
// numbers (tools/policyctl/README.md lists them): add, never renumber.
enum class ExitStatus {
  kOk = 0,
  kInternal = 1,           // a failure nothing else describes
  kUsage = 2,              // bad command line, bad operator, password in --url
  kNotFound = 3,           // unknown rule, condition or action
  kAlreadyExists = 4,      // the name is already present
  kServer = 5,             // the CIMOM answered with a CIM status error
  kConnection = 6,         // the CIMOM could not be reached or gave no usable reply
  kAuthentication = 7,     // the credentials were refused (HTTP 401 or 403)
  kTls = 8,                // TLS handshake or certificate verification failed
  kRepository = 9,         // the local repository or the schema file is unusable
  kCommitIncomplete = 10,  // the library reported a commit it could not complete
  // Not a failure: diff found something apply would change (as git diff
  // --exit-code). Shares its number with kInternal, which always prints a
  // line on standard error; kDifferent prints none.
  kDifferent = 1,
  kProblemsFound = 11,    // check found problems in the store (repaired or not)
  kSomeHostsFailed = 12,  // --hosts: the command failed on one host or more
  // Signalled during a commit over HTTP (InterruptDeferral): the shell's
  // numbers for a process ended by SIGINT and SIGTERM, 128 + the signal.
  kInterrupted = 130,
  kTerminated = 143
};

inline int toInt(ExitStatus status) { return static_cast<int>(status); }

}  // namespace policyctl

#endif
