#include "Repositories.h"

#include <vela/cim/EmbeddedHandle.h>

#include "PolicyCorpus.h"
#include "ScratchDir.h"

namespace vela_bench {

const char* transportName(Transport transport) {
  switch (transport) {
    case Transport::kSqlite: return "sqlite";
  }
  return "?";
}

struct Repository::Resources {
  ScratchDir dir;
};

Repository::Repository(Transport transport, const std::string& name)
    : m_resources(new Resources) {
  switch (transport) {
    case Transport::kSqlite:
      m_handle = cim::EmbeddedHandle::open(sqliteURL(m_resources->dir.file(name + ".db")),
                                           kNameSpace);
      break;
  }
  m_direct.reset(new cim::CIMClient(m_handle, kNameSpace));
  addComputerSystem(*m_direct);
}

Repository::~Repository() = default;

}  // namespace vela_bench
