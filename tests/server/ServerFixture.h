#ifndef VELA_TESTS_SERVER_SERVERFIXTURE_H
#define VELA_TESTS_SERVER_SERVERFIXTURE_H

// The server on an ephemeral loopback port, over an in-memory repository
// holding the policy schema in root/cimv2; and the command-line programs
// (the server's own commands, the clients it is checked against) run to
// their end.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "CimServer.h"
#include "PolicyRepository.h"

namespace vela {
namespace test {

struct Completed {
  int exitStatus = -1;  // -1 when the program did not exit normally
  std::string output;   // stdout and stderr together
};

// Runs `argv` (argv[0] a path) to its end, in this process's environment
// without proxy settings.
inline Completed runToCompletion(const std::vector<std::string>& argv) {
  const vela_test::RunResult run =
      vela_test::runProgram(argv[0], std::vector<std::string>(argv.begin() + 1, argv.end()),
                            vela_test::inheritedEnvironment(), vela_test::ErrorOutput::kMerged);
  return Completed{run.status, run.out};
}

// A running server and the lines it logged.
class RunningServer {
 public:
  explicit RunningServer(server::CimServerOptions options = server::CimServerOptions()) {
    if (options.repositoryUrl == "memory:") {
      options.repositoryUrl = "memory:?mof=" + vela_test::policySchemaPath();
    }
    options.log = [this](const std::string& line) {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_log.push_back(line);
    };
    m_server = std::make_unique<server::CimServer>(options);
    m_port = m_server->start();
  }

  int port() const { return m_port; }
  std::string url(const std::string& userInfo = "") const {
    return "http://" + userInfo + "127.0.0.1:" + std::to_string(m_port);
  }
  server::CimServer& server() { return *m_server; }
  std::vector<std::string> log() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_log;
  }

 private:
  std::mutex m_mutex;
  std::vector<std::string> m_log;  // guarded by m_mutex
  std::unique_ptr<server::CimServer> m_server;
  int m_port = 0;
};

}  // namespace test
}  // namespace vela

#endif
