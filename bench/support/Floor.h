#ifndef VELA_BENCH_SUPPORT_FLOOR_H
#define VELA_BENCH_SUPPORT_FLOOR_H

// The bare per-request floor over HTTP: libcurl posting the bytes of one
// getInstance of a condition association (the loader's most frequent
// request) with the client's headers, over one kept-alive connection to an
// in-process vela-cimserver on memory:, discarding the reply. No CIM
// library runs on the client side: what is left is the network, the server
// and curl.
//
// Every program whose figures are divided by the floor registers this
// benchmark itself, so that the floor runs in the same process and, with
// --benchmark_enable_random_interleaving, between the repetitions of the
// figures it divides: the machine's speed drifts over minutes, and a floor
// measured in another program would carry that drift into the ratio.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <vela/cim/CIMObjectPath.h>

#include "Repositories.h"

namespace vela_bench {

// The server of the floor, filled with one rule on first use and kept for
// the run, and the association the floor fetches.
struct FloorServer {
  Repository repository{Transport::kHttp, "floor"};
  cim::CIMObjectPath association{cim::CIMNULL};
};
FloorServer& floorServer();

// The floor's benchmark body. Counters: reply_bytes.
void bareCurlGetInstance(benchmark::State& state);

// Posts `body` as the CIM operation `method` on kNameSpace to the server at
// `url` ("http://127.0.0.1:PORT") with the client's headers, as the floor
// does, on a connection of its own.
// Returns: the body of the reply, as the server sent it.
// Throws: std::runtime_error when the transfer fails or the status is not 200.
std::string bareCurlPost(const std::string& url, const char* method, const std::string& body);

}  // namespace vela_bench

#endif
