// The client's own cost per operation: CIMClient::getInstance over HTTP
// keep-alive to an in-process vela-cimserver (memory: repository), against a
// bare libcurl loop that posts the same request bytes with the same headers
// over one kept-alive connection to the same server and discards the reply
// (support/Floor.h). The instance fetched is a condition association, the
// loader's most frequent request.

#include <benchmark/benchmark.h>

#include <memory>

#include "client/HttpHandle.h"
#include "support/Floor.h"

namespace {

using namespace vela_bench;

void BM_ClientGetInstance(benchmark::State& state) {
  FloorServer& s = floorServer();
  std::shared_ptr<cim::CIMClientHandle> handle = s.repository.newHandle();
  cim::CIMClient client(handle, kNameSpace);
  for (auto _ : state) {
    cim::CIMInstance instance = client.getInstance(s.association);
    benchmark::DoNotOptimize(instance);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["connections"] =
      static_cast<double>(static_cast<cim::http::HttpHandle&>(*handle).connectionsOpened());
}
BENCHMARK(BM_ClientGetInstance)->Unit(benchmark::kMicrosecond);
BENCHMARK(bareCurlGetInstance)->Name("BM_BareCurlGetInstance")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
