#ifndef VELA_TESTS_POLICYCTL_CIMSERVERPROCESS_H
#define VELA_TESTS_POLICYCTL_CIMSERVERPROCESS_H

// The project's vela-cimserver on a free loopback port: an in-memory
// repository with the policy schema, and one user, admin, with a password.

#include <memory>
#include <string>
#include <vector>

#include <vela/cim/CIMClient.h>

#include "PolicyctlSupport.h"

namespace policyctl_test {

extern const char kServerPassword[];

class CimServerProcess {
 public:
  // Whether this build has the server.
  static bool available();
  // Starts the server with `extra` arguments; its credentials file goes into
  // `directory`. Requires: available().
  CimServerProcess(const std::string& directory, const std::vector<std::string>& extra = {});
  // The port it listens on; 0 when it did not start (see startError()).
  int port() const { return m_port; }
  const std::string& startError() const { return m_error; }
  // http://user@127.0.0.1:PORT (or another scheme).
  std::string url(const std::string& user, const char* scheme = "http") const;
  // A client of the server as admin in root/cimv2, as another program than
  // policyctl would open it.
  std::unique_ptr<cim::CIMClient> client() const;

 private:
  std::unique_ptr<ChildProcess> m_process;
  int m_port = 0;
  std::string m_error;
};

}  // namespace policyctl_test

#endif
