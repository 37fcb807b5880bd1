#include "Repositories.h"

#include <optional>

#include <vela/cim/EmbeddedHandle.h>

#include "CimServer.h"
#include "PolicyCorpus.h"
#include "ScratchDir.h"
#include "client/HttpHandle.h"

namespace vela_bench {

const char* transportName(Transport transport) {
  switch (transport) {
    case Transport::kSqlite: return "sqlite";
    case Transport::kHttp: return "http";
  }
  return "?";
}

struct Repository::Resources {
  ScratchDir dir;
  std::optional<vela::server::CimServer> server;
};

Repository::Repository(Transport transport, const std::string& name, int serverThreads)
    : m_resources(new Resources) {
  switch (transport) {
    case Transport::kSqlite:
      m_handle = cim::EmbeddedHandle::open(sqliteURL(m_resources->dir.file(name + ".db")),
                                           kNameSpace);
      break;
    case Transport::kHttp: {
      vela::server::CimServerOptions options;
      options.repositoryUrl = memoryURL().toStdString();
      options.namespaces = {kNameSpace};
      options.threads = serverThreads;
      m_resources->server.emplace(options);
      m_url = "http://127.0.0.1:" + std::to_string(m_resources->server->start());
      m_handle = newHandle();
      break;
    }
  }
  m_direct.reset(new cim::CIMClient(m_handle, kNameSpace));
  addComputerSystem(*m_direct);
}

Repository::~Repository() = default;

std::shared_ptr<cim::CIMClientHandle> Repository::newHandle() const {
  if (m_url.empty()) return m_handle;
  return cim::http::makeHttpHandle(cim::String(m_url), cim::ClientOptions());
}

}  // namespace vela_bench
