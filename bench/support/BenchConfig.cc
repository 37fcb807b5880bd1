/*
 * Decides from the environment how much each benchmark runs and builds the repository URLs,
 * memory: or sqlite:, with the policy schema's path in the mof parameter.
 */
#include "BenchConfig.h"

#include <cstdlib>
#include <cstring>

#include <benchmark/benchmark.h>

#include "PolicyRepository.h"

namespace vela_bench {

bool quickMode() {
  const char* value = std::getenv("VELA_BENCH_QUICK");
  // Set but empty counts as off, like unset.
  return value && *value && std::strcmp(value, "0") != 0;
}

void applySizes(benchmark::internal::Benchmark* b, const std::vector<std::int64_t>& full) {
  for (std::int64_t size : full) {
    b->Arg(size);
    if (quickMode()) break;
  }
}

cim::String memoryURL() { return cim::String("memory:?mof=" + vela_test::policySchemaPath()); }

cim::String sqliteURL(const std::string& file) {
  return cim::String("sqlite:" + file + "?mof=" + vela_test::policySchemaPath());
}

}  // namespace vela_bench
