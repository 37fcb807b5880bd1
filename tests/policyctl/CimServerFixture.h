#ifndef VELA_TESTS_POLICYCTL_CIMSERVERFIXTURE_H
#define VELA_TESTS_POLICYCTL_CIMSERVERFIXTURE_H

// policyctl against a CIMOM over CIM-XML: the project's vela-cimserver, a
// real process on a free loopback port, serving the policy schema in memory
// with HTTP Basic authentication for one user, admin (kRightPassword).

#include <memory>
#include <string>
#include <vector>

#include "CimServerProcess.h"
#include "PolicyctlFixture.h"

namespace policyctl_test {

extern const char* const kRightPassword;

class CimServerTest : public PolicyctlTest {
 protected:
  void SetUp() override { start({}); }

  // Starts vela-cimserver with `extra` arguments; skips the test when the
  // build has no server.
  void start(const std::vector<std::string>& extra);

  // The server's URL for `user`.
  std::string url(const std::string& user, const char* scheme = "http") const;
  // A new private file holding `password`.
  std::string passwordFile(const std::string& password);

  int m_files = 0;
  std::unique_ptr<CimServerProcess> m_server;
};

}  // namespace policyctl_test

#endif
