// Every editing command of policyctl against vela-cimserver, killed with
// SIGKILL after each request in turn: the proxy between them lets request k
// reach the server, holds its answer back and the test kills policyctl.
// Running the same command again then ends in the state one uncut run
// leaves: nothing lost, nothing left behind. A CIMOM has no transactions,
// so this is what the order of each command's requests must give.
//
// By default each command is cut at a few requests spread over its run;
// VELA_LONG=1 cuts it at every request.

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <vela/cim/CIMClient.h>
#include <vela/cim/CIMInstance.h>
#include <vela/cim/CIMValue.h>

#include "RecordingHandle.h"
#include "PolicyRepository.h"
#include "ReliabilitySupport.h"

namespace reliability_test {
namespace {

constexpr const char kNameSpace[] = "root/cimv2";

bool longRun() {
  const char* value = std::getenv("VELA_LONG");
  return value && std::string(value) == "1";
}

std::string urlOf(int port) { return "http://127.0.0.1:" + std::to_string(port); }

void copyFile(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  if (!in) return;
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  out << in.rdbuf();
}

// vela-cimserver on the SQLite file `db`, with the policy schema.
class Server {
 public:
  Server(const TemporaryDirectory& scratch, const std::string& db)
      : m_process(VELA_CIMSERVER_PATH,
                  {"--repository", "sqlite:" + db, "--mof",
                   std::string(VELA_SOURCE_DIR) + "/schema/vela-policy.mof", "--bind", "127.0.0.1",
                   "--port", "0"},
                  scratch.file("server.err")) {
    m_port = m_process.waitForListeningPort();
    if (m_port <= 0) throw std::runtime_error("vela-cimserver did not start");
  }
  int port() const { return m_port; }

 private:
  ChildProcess m_process;
  int m_port = -1;
};

std::vector<std::string> policyctlArgs(const std::string& url,
                                       const std::vector<std::string>& command) {
  std::vector<std::string> args = {"--url", url};
  args.insert(args.end(), command.begin(), command.end());
  return args;
}

// Runs policyctl to its end; returns its exit status.
int runPolicyctl(const TemporaryDirectory& scratch, const std::string& url,
                 const std::vector<std::string>& command) {
  ChildProcess run(POLICYCTL_PATH, policyctlArgs(url, command), scratch.file("policyctl.err"),
                   {{"PATH", "/usr/bin:/bin"}, {"HOME", scratch.path()}});
  run.readOutput();
  return run.wait();
}

std::vector<std::string> contents(int port) {
  cim::CIMClient client(cim::String(urlOf(port)), kNameSpace);
  return vela_test::snapshot(client, vela_test::policyClassNames());
}

struct Command {
  const char* name;
  std::vector<std::string> args;
};

const std::vector<Command>& commands() {
  static const std::vector<Command> all = {
      {"create", {"create", "web", "idle", "--description", "quiet", "--enabled", "1"}},
      {"set", {"set", "webload", "--enabled", "2", "--description", "changed"}},
      {"rename", {"rename", "webload", "webpeak"}},
      {"delete", {"delete", "webload"}},
      {"add-condition",
       {"add-condition", "webload", "disk", "--instance", "web01", "--variable", "FreeDisk", "--op",
        "<", "--value", "10", "--group", "2"}},
      {"modify-condition", {"modify-condition", "webload", "cpu", "--value", "95", "--group", "3"}},
      {"delete-condition", {"delete-condition", "webload", "mem"}},
      {"add-action", {"add-action", "webload", "page2", "--log", "--order", "2"}},
      {"modify-action", {"modify-action", "webload", "alert", "--no-log", "--order", "4"}},
      {"delete-action", {"delete-action", "webload", "page"}},
  };
  return all;
}

class CutCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_base = m_scratch.file("base.db");
    Server server(m_scratch, m_base);
    cim::CIMClient client(cim::String(urlOf(server.port())), kNameSpace);
    cim::CIMInstance system("Vantrel_UnitaryComputerSystem");
    system.setProperty("CreationClassName", cim::CIMValue("Vantrel_UnitaryComputerSystem"));
    system.setProperty("Name", cim::CIMValue("host1"));
    client.createInstance(system);
    const std::string url = urlOf(server.port());
    const std::vector<std::vector<std::string>> firstRules = {
        {"create", "web", "load", "--description", "under load", "--enabled", "1"},
        {"add-condition", "webload", "cpu", "--instance", "web01", "--variable", "CpuLoad", "--op",
         ">", "--value", "90", "--group", "1"},
        {"add-condition", "webload", "mem", "--instance", "web01", "--variable", "FreeMemoryMB",
         "--op", ">=", "--value", "512"},
        {"add-action", "webload", "alert", "--log", "--order", "1"},
        {"add-action", "webload", "page", "--no-log", "--order", "2"},
    };
    for (const auto& command : firstRules) ASSERT_EQ(runPolicyctl(m_scratch, url, command), 0);
  }

  // A server on a fresh copy of the prepared store.
  std::unique_ptr<Server> freshServer() {
    const std::string db = m_scratch.file("run-" + std::to_string(m_runs++) + ".db");
    // The server kept its last writes in the write-ahead log beside the file.
    copyFile(m_base, db);
    copyFile(m_base + "-wal", db + "-wal");
    return std::unique_ptr<Server>(new Server(m_scratch, db));
  }

  TemporaryDirectory m_scratch;
  std::string m_base;
  int m_runs = 0;
};

TEST_F(CutCommandTest, EveryCommandCutAtAnyRequestIsCompletedByRunningItAgain) {
  for (const Command& command : commands()) {
    SCOPED_TRACE(command.name);
    std::size_t requests = 0;
    std::vector<std::string> intended;
    {
      std::unique_ptr<Server> server = freshServer();
      FaultProxy proxy(server->port());
      ASSERT_EQ(runPolicyctl(m_scratch, urlOf(proxy.port()), command.args), 0);
      requests = proxy.requests();
      intended = contents(server->port());
    }
    ASSERT_GT(requests, 0u);
    std::set<std::size_t> cuts;
    if (longRun()) {
      for (std::size_t k = 1; k <= requests; ++k) cuts.insert(k);
    } else {
      cuts = {1, requests / 3 + 1, (2 * requests) / 3 + 1, requests};
    }
    std::size_t converged = 0;
    for (std::size_t k : cuts) {
      SCOPED_TRACE("killed after request " + std::to_string(k) + " of " + std::to_string(requests));
      std::unique_ptr<Server> server = freshServer();
      {
        FaultProxy proxy(server->port());
        proxy.armAt(k, WireFault::kWithheldReply);
        ChildProcess cut(POLICYCTL_PATH, policyctlArgs(urlOf(proxy.port()), command.args),
                         m_scratch.file("cut.err"),
                         {{"PATH", "/usr/bin:/bin"}, {"HOME", m_scratch.path()}});
        ASSERT_TRUE(proxy.waitWithheld(20000)) << "request " << k << " never came";
        cut.signal(SIGKILL);
        EXPECT_EQ(cut.wait(), -SIGKILL);
      }
      // The rerun may report that the work is already done (the rule exists,
      // the member is there); what counts is the state it ends in.
      runPolicyctl(m_scratch, urlOf(server->port()), command.args);
      const std::vector<std::string> after = contents(server->port());
      EXPECT_EQ(after, intended);
      if (after == intended) ++converged;
    }
    // One line per command, for the record of a run.
    std::cout << command.name << ": " << requests << " requests, killed after " << cuts.size()
              << " of them, converged " << converged << ", not converged "
              << cuts.size() - converged << "\n";
  }
}

}  // namespace
}  // namespace reliability_test
