/*
 * Puts a fault proxy in front of a served repository and gives the test two clients: one through
 * the proxy, with its calls recorded and its timeout short, and one direct, which adds the
 * computer system and reads the contents without using up proxy requests.
 */
#include "WireStore.h"

#include "PolicyStore.h"
#include "client/HttpHandle.h"

namespace reliability_test {

WireStore::WireStore()
    : m_repository(vela_test::PolicyRepository::Reach::kServed),
      m_proxy(new FaultProxy(m_repository.port())) {
  cim::ClientOptions timely;
  timely.requestTimeoutMs = kRequestTimeoutMs;
  m_recorder = std::make_shared<vela_test::RecordingHandle>(
      cim::http::makeHttpHandle(cim::String(proxyUrl()), timely));
  m_client.reset(new cim::CIMClient(m_recorder, persistence_test::kNameSpace));
  m_direct.reset(new cim::CIMClient(m_repository.newHandle(), persistence_test::kNameSpace));
  vela_test::addComputerSystem(*m_direct, persistence_test::kHost);
}

std::string WireStore::proxyUrl() const {
  return "http://127.0.0.1:" + std::to_string(m_proxy->port());
}

std::vector<std::string> WireStore::contents() {
  return persistence_test::policyContents(*m_direct);
}

}  // namespace reliability_test
