/*
 * Builds a fresh policy repository for a benchmark, either embedded on a scratch SQLite file or
 * served over HTTP from memory, and hands out handles to it. The constructor opens the repository,
 * takes one shared handle, wraps it in a client and stores the computer system through that
 * client.
 */
#include "Repositories.h"

#include <optional>

#include "PolicyCorpus.h"
#include "PolicyRepository.h"
#include "TemporaryDirectory.h"

namespace vela_bench {

const char* transportName(Transport transport) {
  switch (transport) {
    case Transport::kSqlite:
      return "sqlite";
    case Transport::kHttp:
      return "http";
  }
  return "?";
}

struct Repository::Resources {
  // Declared before `repository` so that it is destroyed after it: the database file's directory
  // is still there while the repository closes.
  vela_test::TemporaryDirectory dir{"vela-bench-"};
  std::optional<vela_test::PolicyRepository> repository;
};

Repository::Repository(Transport transport, const std::string& name, int serverThreads)
    : m_resources(new Resources) {
  using Reach = vela_test::PolicyRepository::Reach;
  switch (transport) {
    case Transport::kSqlite:
      m_resources->repository.emplace(Reach::kInProcess,
                                      "sqlite:" + m_resources->dir.file(name + ".db"));
      break;
    case Transport::kHttp:
      m_resources->repository.emplace(Reach::kServed, "memory:", serverThreads);
      break;
  }
  m_handle = newHandle();
  m_direct.reset(new cim::CIMClient(m_handle, kNameSpace));
  addComputerSystem(*m_direct);
}

Repository::~Repository() = default;

std::shared_ptr<cim::CIMClientHandle> Repository::newHandle() const {
  return m_resources->repository->newHandle();
}

const std::string& Repository::url() const { return m_resources->repository->url(); }

}  // namespace vela_bench
