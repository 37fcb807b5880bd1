#ifndef VELA_TESTS_RELIABILITY_WIRESTORE_H
#define VELA_TESTS_RELIABILITY_WIRESTORE_H

// The persistence world over a wire that can be spoilt: a CimServer on
// loopback over a fresh memory: repository (the policy schema and one
// computer system), the client under test reaching it through a FaultProxy
// with a short request timeout, and a direct client for setting up and
// inspecting.

#include <memory>
#include <string>
#include <vector>

#include <vela/cim/CIMClient.h>

#include "PolicyRepository.h"
#include "RecordingHandle.h"
#include "ReliabilitySupport.h"

namespace reliability_test {

class WireStore {
 public:
  // The client's request timeout: a reply slower than this is a failure.
  static constexpr long kRequestTimeoutMs = 300;

  WireStore();
  WireStore(const WireStore&) = delete;
  WireStore& operator=(const WireStore&) = delete;

  // Through the recorder and the proxy: what the library under test uses.
  cim::CIMClient& client() { return *m_client; }
  // Straight to the server.
  cim::CIMClient& direct() { return *m_direct; }
  vela_test::RecordingHandle& recorder() { return *m_recorder; }
  FaultProxy& proxy() { return *m_proxy; }
  // "http://127.0.0.1:PORT": the proxy, as the client's messages name it.
  std::string proxyUrl() const;

  // Every instance of the six policy classes, one sorted line each.
  std::vector<std::string> contents();

 private:
  // Destroyed in the reverse order: the clients first (their connections
  // close), then the proxy (its upstream connections close), so that the
  // server stops without waiting for idle ones.
  vela_test::PolicyRepository m_repository;
  std::unique_ptr<FaultProxy> m_proxy;
  std::shared_ptr<vela_test::RecordingHandle> m_recorder;
  std::unique_ptr<cim::CIMClient> m_client;
  std::unique_ptr<cim::CIMClient> m_direct;
};

}  // namespace reliability_test

#endif
