#ifndef VELA_TESTS_POLICYCTL_LOGGEDCIMSERVER_H
#define VELA_TESTS_POLICYCTL_LOGGEDCIMSERVER_H

// vela-cimserver on a free loopback port, over a fresh memory: repository
// with the policy schema and no authentication, its log of every operation
// kept in a file: what the server received, counted by the tests.

#include <memory>
#include <string>
#include <vector>

#include "PolicyctlSupport.h"

namespace policyctl_test {

class LoggedCimServer {
 public:
  // Starts the server; its log goes to `logFile`. started() tells whether it
  // listens. Requires: the build has vela-cimserver (VELA_CIMSERVER_PATH).
  explicit LoggedCimServer(const std::string& logFile);

  bool started() const { return m_port > 0; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port); }
  // The operations the server has answered since it started, in order
  // ("CreateInstance", "EnumerateInstanceNames", ...).
  std::vector<std::string> operations() const;
  // Those of operations() that write: CreateInstance, ModifyInstance,
  // DeleteInstance.
  std::vector<std::string> writes() const;

 private:
  std::string m_logFile;
  int m_port = 0;
  std::unique_ptr<ChildProcess> m_process;
};

}  // namespace policyctl_test

#endif
