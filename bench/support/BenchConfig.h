#ifndef VELA_BENCH_SUPPORT_BENCHCONFIG_H
#define VELA_BENCH_SUPPORT_BENCHCONFIG_H

// What every benchmark program shares: the quick mode that keeps the programs
// from rotting, the sizes each benchmark runs at, and where the policy schema
// lies.

#include <cstdint>
#include <string>
#include <vector>

#include <vela/cim/String.h>

namespace benchmark {
namespace internal {
class Benchmark;
}
}  // namespace benchmark

namespace vela_bench {

// The namespace every benchmark works in.
constexpr const char kNameSpace[] = "root/cimv2";

// True when the environment variable VELA_BENCH_QUICK is set and not "0": the
// programs then run each benchmark at its smallest size only, so that a quick
// run shows that everything still builds and runs. It says nothing about time.
bool quickMode();

// Registers one argument per size: all of `full`, or in quick mode only the
// first.
void applySizes(benchmark::internal::Benchmark* b, const std::vector<std::int64_t>& full);

// The folder of documents beside the source tree (../shared), which holds
// CIM-XML captured from a real server; it may be absent.
std::string sharedDir();

// "memory:?mof=<schema>": a fresh in-memory repository holding the policy
// schema.
cim::String memoryURL();
// "sqlite:<file>?mof=<schema>".
cim::String sqliteURL(const std::string& file);

}  // namespace vela_bench

#endif
