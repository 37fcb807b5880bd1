/*
 * Runs a CimServer inside the test process and checks on demand that an ordinary client is still
 * served. The constructor writes the credentials file before it makes the server that is pointed
 * to it, then starts it and keeps the port. Log lines reach a list through a callback, under the
 * mutex that log() also takes to copy them out.
 */
#include "HostileServer.h"

#include <cstdlib>
#include <fstream>

#include <vela/cim/CIMClient.h>
#include <vela/cim/Exception.h>

#include "RawHttp.h"
#include "Records.h"

namespace reliability_test {

long residentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, 6, "VmRSS:") == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

HostileServer::HostileServer() {
  const std::string credentials = m_scratch.file("credentials");
  writeFile(credentials, std::string(kAdmin) + ":" + kAdminPassword + "\n", 0600);
  vela::server::CimServerOptions options;
  options.repositoryUrl =
      "memory:?mof=" + std::string(VELA_SOURCE_DIR) + "/tests/reliability/fixtures/records.mof";
  options.credentialsFile = credentials;
  options.maxRequestBytes = kRequestCap;
  options.keepAliveSeconds = kIdleSeconds;
  options.requestSeconds = kRequestSeconds;
  options.log = [this](const std::string& line) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_log.push_back(line);
  };
  m_server.reset(new vela::server::CimServer(options));
  m_port = m_server->start();
}

// The explicit stop comes while m_mutex and m_log still exist: they are declared after m_server,
// so they are destroyed before it, and the log callback uses both.
HostileServer::~HostileServer() { m_server->stop(); }

std::string HostileServer::authorization() const {
  return basicAuthorization(kAdmin, kAdminPassword);
}

std::string HostileServer::serveNormalClient() {
  cim::ClientOptions options;
  options.user = kAdmin;
  options.password = kAdminPassword;
  options.connectTimeoutMs = 10000;
  options.requestTimeoutMs = 20000;
  // The counter gives each call a new key (normal-1, normal-2), so a create does not collide with
  // an earlier record.
  const std::string id = "normal-" + std::to_string(++m_normalRequests);
  try {
    cim::CIMClient client(cim::String("http://127.0.0.1:") + cim::String(m_port), "root/cimv2",
                          options);
    client.createInstance(makeRecord(id, 1));
    std::string readId, why;
    std::uint32_t version = 0;
    if (!readRecord(client.getInstance(recordPath(id)), readId, version, why)) return why;
    if (readId != id || version != 1)
      return "read back " + readId + " version " + std::to_string(version);
    return "";
  } catch (const std::exception& e) {
    return e.what();
  }
}

std::vector<std::string> HostileServer::log() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_log;
}

}  // namespace reliability_test
