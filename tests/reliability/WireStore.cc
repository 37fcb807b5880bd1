#include "WireStore.h"

#include <vela/cim/EmbeddedHandle.h>

#include "PolicyStore.h"
#include "client/HttpHandle.h"

namespace reliability_test {

WireStore::WireStore() {
  auto repository = cim::EmbeddedHandle::open(
      cim::String("memory:?mof=") + cim::String(vela_test::policySchemaPath()),
      persistence_test::kNameSpace);
  vela::server::CimServerOptions options;
  options.namespaces = {persistence_test::kNameSpace};
  options.threads = 4;
  m_server.reset(new vela::server::CimServer(options, repository));
  const int serverPort = m_server->start();
  m_proxy.reset(new FaultProxy(serverPort));

  cim::ClientOptions timely;
  timely.requestTimeoutMs = kRequestTimeoutMs;
  m_recorder = std::make_shared<vela_test::RecordingHandle>(
      cim::http::makeHttpHandle(cim::String(proxyUrl()), timely));
  m_client.reset(new cim::CIMClient(m_recorder, persistence_test::kNameSpace));
  m_direct.reset(new cim::CIMClient(
      cim::http::makeHttpHandle(cim::String("http://127.0.0.1:") + cim::String(serverPort),
                                cim::ClientOptions()),
      persistence_test::kNameSpace));

  cim::CIMInstance system("Vantrel_UnitaryComputerSystem");
  system.setProperty("CreationClassName", cim::CIMValue("Vantrel_UnitaryComputerSystem"));
  system.setProperty("Name", cim::CIMValue(persistence_test::kHost));
  m_direct->createInstance(system);
}

// Clients first (their connections close), then the proxy (its upstream
// connections close), so the server stops without waiting for idle ones.
WireStore::~WireStore() {
  m_client.reset();
  m_direct.reset();
  m_recorder.reset();
  m_proxy.reset();
  m_server->stop();
}

std::string WireStore::proxyUrl() const {
  return "http://127.0.0.1:" + std::to_string(m_proxy->port());
}

std::vector<std::string> WireStore::contents() {
  return persistence_test::policyContents(*m_direct);
}

}  // namespace reliability_test
