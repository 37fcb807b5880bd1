#ifndef VELA_BENCH_SUPPORT_REPOSITORIES_H
#define VELA_BENCH_SUPPORT_REPOSITORIES_H

// Fresh repositories of the policy schema, reached over one of the
// transports the benchmarks compare, and a client over a counting handle.

#include <memory>
#include <string>

#include <vela/cim/CIMClient.h>
#include <vela/cim/CIMClientHandle.h>

#include "BenchConfig.h"
#include "CountingHandle.h"

namespace vela_bench {

enum class Transport {
  kSqlite,  // the embedded repository in a scratch sqlite: file
  kHttp,    // CIM-XML over HTTP keep-alive to an in-process vela-cimserver on memory:
};

// "sqlite", "http": the names benchmarks carry.
const char* transportName(Transport transport);

// One fresh repository holding the policy schema and the computer system,
// open until destroyed. Not copyable.
class Repository {
 public:
  // `name` tells repositories of one run apart (a file name, say);
  // `serverThreads` is the server's thread pool (kHttp only): a kept-alive
  // connection holds one thread.
  // Throws: what opening the repository or starting the server throws.
  Repository(Transport transport, const std::string& name, int serverThreads = 8);
  ~Repository();
  Repository(const Repository&) = delete;
  Repository& operator=(const Repository&) = delete;

  // The handle every client of this repository uses by default.
  const std::shared_ptr<cim::CIMClientHandle>& handle() const { return m_handle; }
  // kHttp: a handle of its own connection, for another thread; kSqlite: the
  // one handle (it is synchronised).
  std::shared_ptr<cim::CIMClientHandle> newHandle() const;
  // A client straight on handle(), for filling the repository.
  cim::CIMClient& direct() { return *m_direct; }
  // kHttp: "http://127.0.0.1:PORT"; kSqlite: empty.
  const std::string& url() const;

 private:
  struct Resources;
  // Declared first, destroyed last: the server and the scratch file outlive
  // the handles.
  std::unique_ptr<Resources> m_resources;
  std::shared_ptr<cim::CIMClientHandle> m_handle;
  std::unique_ptr<cim::CIMClient> m_direct;
};

// A client whose every request is counted. Not copyable.
struct CountedClient {
  explicit CountedClient(std::shared_ptr<cim::CIMClientHandle> inner)
      : counter(std::make_shared<CountingHandle>(std::move(inner))), client(counter, kNameSpace) {}
  CountedClient(const CountedClient&) = delete;
  CountedClient& operator=(const CountedClient&) = delete;

  std::shared_ptr<CountingHandle> counter;
  cim::CIMClient client;
};

}  // namespace vela_bench

#endif
