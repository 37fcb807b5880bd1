/*
 * Runs vela-cimserver as a child process. The constructor writes the credentials file, starts the
 * server and waits for its port, which url() and client() then put into their addresses. A start
 * that yields no port is reported through port 0 and an error text, so port() has to be checked
 * first.
 */
#include "CimServerProcess.h"

namespace policyctl_test {

const char kServerPassword[] = "Right-Pa55word";

bool CimServerProcess::available() {
#ifdef VELA_CIMSERVER_PATH
  return true;
#else
  return false;
#endif
}

CimServerProcess::CimServerProcess(const std::string& directory,
                                   const std::vector<std::string>& extra) {
#ifndef VELA_CIMSERVER_PATH
  (void)directory;
  (void)extra;
  m_error = "vela-cimserver is not part of this build";
#else
  const std::string credentials = directory + "/credentials";
  writeFile(credentials, std::string("admin:") + kServerPassword + "\n", 0600);
  // Port 0 lets the system pick a free port; waitForListeningPort() then finds out which.
  std::vector<std::string> args = {
      "--repository",  "memory:",
      "--mof",         std::string(VELA_SOURCE_DIR) + "/schema/vela-policy.mof",
      "--bind",        "127.0.0.1",
      "--port",        "0",
      "--credentials", credentials,
      "--quiet"};
  args.insert(args.end(), extra.begin(), extra.end());
  m_process.reset(new ChildProcess(VELA_CIMSERVER_PATH, args, "", {{"PATH", "/usr/bin:/bin"}}));
  m_port = m_process->waitForListeningPort();
  // Zero and negative results both become 0, so port() > 0 is the one test of success.
  if (m_port <= 0) {
    m_port = 0;
    m_error = "vela-cimserver did not start: " + m_process->output();
  }
#endif
}

std::string CimServerProcess::url(const std::string& user, const char* scheme) const {
  return std::string(scheme) + "://" + user + "@127.0.0.1:" + std::to_string(m_port);
}

std::unique_ptr<cim::CIMClient> CimServerProcess::client() const {
  cim::ClientOptions options;
  options.user = "admin";
  options.password = kServerPassword;
  const std::string url = "http://127.0.0.1:" + std::to_string(m_port);
  return std::make_unique<cim::CIMClient>(url.c_str(), "root/cimv2", options);
}

}  // namespace policyctl_test
