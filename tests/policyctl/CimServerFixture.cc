/*
 * Starts a new vela-cimserver for a test and gives out its URLs and password files. start() must
 * have run before url(), which dereferences m_server.
 */
#include "CimServerFixture.h"

namespace policyctl_test {

const char* const kRightPassword = kServerPassword;

void CimServerTest::start(const std::vector<std::string>& extra) {
  if (!CimServerProcess::available()) GTEST_SKIP() << "vela-cimserver is not part of this build";
  // Destroys the old server first, since the new one writes its credentials to the same path.
  m_server.reset();
  m_server.reset(new CimServerProcess(scratch.path(), extra));
  ASSERT_GT(m_server->port(), 0) << m_server->startError();
}

std::string CimServerTest::url(const std::string& user, const char* scheme) const {
  return m_server->url(user, scheme);
}

std::string CimServerTest::passwordFile(const std::string& password) {
  const std::string file = scratch.path() + "/password-" + std::to_string(m_files++);
  writeFile(file, password + "\n");
  return file;
}

}  // namespace policyctl_test
