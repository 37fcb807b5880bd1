#include "CimServerFixture.h"

#include <cstdlib>

namespace policyctl_test {

const char kRightPassword[] = "Right-Pa55word";

void CimServerTest::start(const std::vector<std::string>& extra) {
#ifndef VELA_CIMSERVER_PATH
  (void)extra;
  GTEST_SKIP() << "vela-cimserver is not part of this build";
#else
  const std::string credentials = scratch.path() + "/credentials";
  writeFile(credentials, std::string("admin:") + kRightPassword + "\n", 0600);
  std::vector<std::string> args = {
      "--repository", "memory:", "--mof", std::string(VELA_SOURCE_DIR) + "/schema/vela-policy.mof",
      "--bind", "127.0.0.1", "--port", "0", "--credentials", credentials,
      "--quiet"};
  args.insert(args.end(), extra.begin(), extra.end());
  m_server.reset(new BackgroundProcess(VELA_CIMSERVER_PATH, args, {{"PATH", "/usr/bin:/bin"}}));
  // It says "vela-cimserver: listening on 127.0.0.1:PORT (http)" once it listens.
  const std::string line = m_server->readLine();
  const std::size_t colon = line.rfind(':');
  ASSERT_NE(colon, std::string::npos) << "vela-cimserver did not start: " << line;
  m_port = std::atoi(line.c_str() + colon + 1);
  ASSERT_GT(m_port, 0) << line;
#endif
}

std::string CimServerTest::url(const std::string& user, const char* scheme) const {
  return std::string(scheme) + "://" + user + "@127.0.0.1:" + std::to_string(m_port);
}

std::string CimServerTest::passwordFile(const std::string& password) {
  const std::string file = scratch.path() + "/password-" + std::to_string(m_files++);
  writeFile(file, password + "\n");
  return file;
}

}  // namespace policyctl_test
