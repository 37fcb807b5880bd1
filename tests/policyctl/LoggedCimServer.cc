#include "LoggedCimServer.h"

#include <cstdlib>
#include <fstream>

namespace policyctl_test {

LoggedCimServer::LoggedCimServer(const std::string& logFile) : m_logFile(logFile) {
#ifdef VELA_CIMSERVER_PATH
  // The server logs to standard error, which BackgroundProcess discards: a
  // shell sends it to the file.
  m_process.reset(new BackgroundProcess(
      "/bin/sh",
      {"-c", "exec \"$0\" \"$@\" 2>\"$LOG\"", VELA_CIMSERVER_PATH, "--repository",
       "memory:", "--mof", std::string(VELA_SOURCE_DIR) + "/schema/vela-policy.mof", "--bind",
       "127.0.0.1", "--port", "0"},
      {{"PATH", "/usr/bin:/bin"}, {"LOG", logFile}}));
  // It says "vela-cimserver: listening on 127.0.0.1:PORT (http)" once it listens.
  const std::string line = m_process->readLine();
  const std::size_t colon = line.rfind(':');
  if (colon != std::string::npos) m_port = std::atoi(line.c_str() + colon + 1);
#endif
}

std::vector<std::string> LoggedCimServer::operations() const {
  // Lines read "vela-cimserver: <Operation> <namespace>: <outcome>".
  std::vector<std::string> operations;
  std::ifstream log(m_logFile);
  const std::string prefix = "vela-cimserver: ";
  for (std::string line; std::getline(log, line);) {
    if (line.rfind(prefix, 0) != 0) continue;
    operations.push_back(line.substr(prefix.size(), line.find(' ', prefix.size()) - prefix.size()));
  }
  return operations;
}

std::vector<std::string> LoggedCimServer::writes() const {
  std::vector<std::string> writes;
  for (const std::string& op : operations()) {
    if (op == "CreateInstance" || op == "ModifyInstance" || op == "DeleteInstance") {
      writes.push_back(op);
    }
  }
  return writes;
}

}  // namespace policyctl_test
