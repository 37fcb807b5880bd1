#include "CimServerFixture.h"

namespace policyctl_test {

const char* const kRightPassword = kServerPassword;

#ifdef VELA_CIMSERVER_PATH
std::unique_ptr<BackgroundProcess> launchCimServer(const std::string& credentialsFile,
                                                   const std::vector<std::string>& extra) {
  std::vector<std::string> args = {
      "--repository", "memory:", "--mof", std::string(VELA_SOURCE_DIR) + "/schema/vela-policy.mof",
      "--bind", "127.0.0.1", "--port", "0", "--credentials", credentialsFile,
      "--quiet"};
  args.insert(args.end(), extra.begin(), extra.end());
  return std::unique_ptr<BackgroundProcess>(
      new BackgroundProcess(VELA_CIMSERVER_PATH, args, {{"PATH", "/usr/bin:/bin"}}));
}
#endif

int listeningPort(BackgroundProcess& server, std::string& line) {
  // It says "vela-cimserver: listening on 127.0.0.1:PORT (http)" once it listens.
  line = server.readLine();
  const std::size_t colon = line.rfind(':');
  return colon == std::string::npos ? 0 : std::atoi(line.c_str() + colon + 1);
}

void CimServerTest::start(const std::vector<std::string>& extra) {
  if (!CimServerProcess::available()) GTEST_SKIP() << "vela-cimserver is not part of this build";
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
