#ifndef VELA_TESTS_SUPPORT_POLICYREPOSITORY_H
#define VELA_TESTS_SUPPORT_POLICYREPOSITORY_H

// The backend the persistence, reliability and benchmark worlds stand on: a
// fresh repository holding the policy schema, open in this process, and
// vela-cimserver in process on a free loopback port in front of it when the
// world reaches its repository over CIM-XML and HTTP.

#include <memory>
#include <string>
#include <vector>

#include <vela/cim/CIMClient.h>
#include <vela/cim/CIMClientHandle.h>
#include <vela/cim/EmbeddedHandle.h>

namespace vela {
namespace server {
class CimServer;
}  // namespace server
}  // namespace vela

namespace vela_test {

// The namespace of the policy schema.
constexpr const char kPolicyNameSpace[] = "root/cimv2";

// Returns: the policy schema file of the source tree.
std::string policySchemaPath();

// Returns: the schema's six classes whose instances a policy store holds
// (computer system, rule, condition, action and the two associations).
const std::vector<std::string>& policyClassNames();

// Not copyable. Destroy the clients of its handles first: the server stops
// with the object, after the connections its handles hold have closed.
class PolicyRepository {
 public:
  enum class Reach {
    kInProcess,  // the embedded repository's own handle
    kServed,     // vela-cimserver in process on 127.0.0.1, over the embedded repository
  };

  // Opens `storage` ("memory:" or "sqlite:FILE") with the policy schema in
  // kPolicyNameSpace; for kServed, starts the server with `serverThreads`
  // threads (a kept-alive connection holds one).
  // Throws: what opening the repository or starting the server throws.
  explicit PolicyRepository(Reach reach,
                            const std::string& storage = "memory:", int serverThreads = 4);
  ~PolicyRepository();
  PolicyRepository(const PolicyRepository&) = delete;
  PolicyRepository& operator=(const PolicyRepository&) = delete;

  // The repository in process, whatever the reach.
  const std::shared_ptr<cim::EmbeddedHandle>& embedded() const { return m_embedded; }
  // kServed: the server's port and "http://127.0.0.1:PORT"; kInProcess: 0
  // and empty.
  int port() const { return m_port; }
  const std::string& url() const { return m_url; }
  // kServed: a handle of its own connection to `url()` (one per thread);
  // kInProcess: embedded() (it is synchronised; `options` do not apply).
  std::shared_ptr<cim::CIMClientHandle> newHandle(
      const cim::ClientOptions& options = cim::ClientOptions()) const;

 private:
  std::shared_ptr<cim::EmbeddedHandle> m_embedded;
  std::unique_ptr<vela::server::CimServer> m_server;
  int m_port = 0;
  std::string m_url;
};

// Creates the computer system `name` (class Vantrel_UnitaryComputerSystem,
// with its two keys) through `client`.
// Throws: what the client throws.
void addComputerSystem(cim::CIMClient& client, const std::string& name);

}  // namespace vela_test

#endif
