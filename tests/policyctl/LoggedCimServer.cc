/*
 * Runs a server process with its standard error sent to a file, and reads that file back to tell
 * which operations it handled. The constructor waits for the listening port before it returns.
 * Without VELA_CIMSERVER_PATH no process is started and the port stays 0. Each query parses the
 * log afresh from its start, so a later call also sees operations logged since.
 */
#include "LoggedCimServer.h"

#include <algorithm>
#include <fstream>

namespace policyctl_test {

LoggedCimServer::LoggedCimServer(const std::string& logFile) : m_logFile(logFile) {
#ifdef VELA_CIMSERVER_PATH
  // The server logs to standard error.
  m_process.reset(new ChildProcess(
      VELA_CIMSERVER_PATH,
      {"--repository", "memory:", "--mof", std::string(VELA_SOURCE_DIR) + "/schema/vela-policy.mof",
       "--bind", "127.0.0.1", "--port", "0"},
      logFile, {{"PATH", "/usr/bin:/bin"}}));
  // A negative result becomes 0, which started() reports as not listening.
  m_port = std::max(m_process->waitForListeningPort(), 0);
#endif
}

std::vector<std::string> LoggedCimServer::operations() const {
  // Lines read "vela-cimserver: <Operation> <namespace>: <outcome>".
  std::vector<std::string> operations;
  std::ifstream log(m_logFile);
  const std::string prefix = "vela-cimserver: ";
  for (std::string line; std::getline(log, line);) {
    if (line.rfind(prefix, 0) != 0) continue;
    // The operation ends at the first space after the 16-character prefix: for "vela-cimserver:
    // CreateInstance root/cimv2: ..." that space is at 30, so 30 - 16 = 14 characters are kept.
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
