/*
 * Opens an embedded repository with the policy schema loaded and, on request, puts an HTTP server
 * in front of it. Tests take their handles from newHandle, which hides whether calls go straight
 * to the repository or through the server. Both ways end at the same embedded repository.
 */
#include "PolicyRepository.h"

#include <vela/policy/SchemaNames.h>

#include "CimServer.h"
#include "client/HttpHandle.h"

namespace vela_test {

std::string policySchemaPath() { return VELA_SOURCE_DIR "/schema/vela-policy.mof"; }

const std::vector<std::string>& policyClassNames() {
  static const std::vector<std::string> names = {schema::kComputerSystemClass,
                                                 schema::kRuleClass,
                                                 schema::kConditionClass,
                                                 schema::kActionClass,
                                                 schema::kConditionAssociationClass,
                                                 schema::kActionAssociationClass};
  return names;
}

PolicyRepository::PolicyRepository(Reach reach, const std::string& storage, int serverThreads)
    : m_embedded(cim::EmbeddedHandle::open(cim::String(storage + "?mof=" + policySchemaPath()),
                                           kPolicyNameSpace)) {
  // m_server stays null here, and that null is how newHandle and the destructor recognise the
  // in-process case.
  if (reach == Reach::kInProcess) return;
  vela::server::CimServerOptions options;
  options.namespaces = {kPolicyNameSpace};
  options.threads = serverThreads;
  m_server.reset(new vela::server::CimServer(options, m_embedded));
  // The port is known only once the server has started, so the URL is built after this call.
  m_port = m_server->start();
  m_url = "http://127.0.0.1:" + std::to_string(m_port);
}

PolicyRepository::~PolicyRepository() {
  if (m_server) m_server->stop();
}

std::shared_ptr<cim::CIMClientHandle> PolicyRepository::newHandle(
    const cim::ClientOptions& options) const {
  if (!m_server) return m_embedded;
  return cim::http::makeHttpHandle(cim::String(m_url), options);
}

void addComputerSystem(cim::CIMClient& client, const std::string& name) {
  cim::CIMInstance system("Vantrel_UnitaryComputerSystem");
  // The creation class name is a key too and repeats the instance's own class.
  system.setProperty("CreationClassName", cim::CIMValue("Vantrel_UnitaryComputerSystem"));
  system.setProperty("Name", cim::CIMValue(name.c_str()));
  client.createInstance(system);
}

}  // namespace vela_test
