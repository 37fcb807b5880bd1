#ifndef VELA_TESTS_RELIABILITY_HOSTILESERVER_H
#define VELA_TESTS_RELIABILITY_HOSTILESERVER_H

// The target of the hostile-client suites: a CimServer in process on
// loopback, with Basic authentication, a 1 MiB request cap, short request
// and keep-alive times, and the records class in root/cimv2, plus a well-behaved client whose
// requests must keep succeeding whatever the others do.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CimServer.h"
#include "ReliabilitySupport.h"

namespace reliability_test {

constexpr const char kAdmin[] = "admin";
constexpr const char kAdminPassword[] = "Kq7-vela-Secret!";
constexpr std::size_t kRequestCap = 1u << 20;
// The server's keep-alive and request times, short so that the suites see
// them run out.
constexpr int kIdleSeconds = 2;
constexpr int kRequestSeconds = 2;

// The resident set of this process, in KiB (VmRSS of /proc/self/status).
long residentKiB();

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELA_TEST_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VELA_TEST_UNDER_ASAN 1
#endif

// How much VmRSS may grow over a hostile suite: generous, since allocators
// keep freed memory, and more so under AddressSanitizer, whose quarantine
// holds up to 256 MiB of it.
#ifdef VELA_TEST_UNDER_ASAN
constexpr long kResidentGrowthBoundKiB = (64 + 256) * 1024;
#else
constexpr long kResidentGrowthBoundKiB = 64 * 1024;
#endif

class HostileServer {
 public:
  HostileServer();
  ~HostileServer();

  int port() const { return m_port; }
  // The Authorization header value of the right credentials.
  std::string authorization() const;
  // Creates a record with a new key and reads it back through a fresh
  // CIMClient with the right credentials. Returns "" when that worked,
  // otherwise what went wrong.
  std::string serveNormalClient();
  std::vector<std::string> log();

 private:
  TemporaryDirectory m_scratch;
  std::unique_ptr<vela::server::CimServer> m_server;
  int m_port = 0;
  int m_normalRequests = 0;
  std::mutex m_mutex;
  std::vector<std::string> m_log;  // guarded by m_mutex
};

}  // namespace reliability_test

#endif
