// The client's own cost per operation over HTTP keep-alive to an in-process
// vela-cimserver (memory: repository).
//
// CIMClient::getInstance of a condition association, the loader's most
// frequent request, against a bare libcurl loop that posts the same request
// bytes with the same headers over one kept-alive connection to the same
// server and discards the reply (support/Floor.h): wall time and the
// client's CPU.
//
// EnumerateInstances and EnumerateInstanceNames of 1,000 rules through
// CIMClient, against decodeResponse alone of the bytes the server sends for
// the same requests: what the client spends between the socket and the
// decoder, and on delivering what the decoder built.
//
// CPU is Google Benchmark's CPU time: that of the thread running the loop
// (CLOCK_THREAD_CPUTIME_ID), user and system. The server answers on threads of
// its own, so its CPU is not counted; the client's curl, its system calls and
// its page faults are.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>
#include <string>

#include <vela/policy/SchemaNames.h>

#include "client/HttpHandle.h"
#include "support/Floor.h"
#include "support/PolicyCorpus.h"
#include "xml/CIMXMLCodec.h"

namespace {

using namespace vela_bench;
namespace xml = cim::xml;

constexpr int kRules = 1000;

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

// A server holding kRules rules, filled on first use and kept for the run, and
// the bodies of its replies to the enumerations the client makes.
struct RuleServer {
  Repository repository{Transport::kHttp, "rules"};
  std::string instancesReply;
  std::string namesReply;
};

// The request CIMClient sends for an enumeration of the rules with its
// default flags (message IDs aside: the handle numbers its requests).
std::string enumerationRequest(xml::Operation op) {
  xml::OperationRequest request;
  request.op = op;
  request.messageId = "1";
  request.nameSpace = kNameSpace;
  request.className = schema::kRuleClass;
  request.deepInheritance = true;
  return xml::encodeRequest(request);
}

RuleServer& ruleServer() {
  static RuleServer s;
  if (s.instancesReply.empty()) {
    addRules(s.repository.direct(), kRules, 0, 0);
    s.instancesReply = bareCurlPost(s.repository.url(), "EnumerateInstances",
                                    enumerationRequest(xml::Operation::EnumerateInstances));
    s.namesReply = bareCurlPost(s.repository.url(), "EnumerateInstanceNames",
                                enumerationRequest(xml::Operation::EnumerateInstanceNames));
  }
  return s;
}

// The page faults of the calling thread so far (their cost is system CPU).
double threadPageFaults() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return static_cast<double>(usage.ru_minflt + usage.ru_majflt);
}

// Counters: the page faults per iteration since `faultsBefore`.
void reportFaults(benchmark::State& state, double faultsBefore) {
  state.counters["page_faults"] =
      benchmark::Counter(threadPageFaults() - faultsBefore, benchmark::Counter::kAvgIterations);
}

// Runs `enumerate` (CIMClient& -> an Enumeration of kRules objects) on a
// client of its own connection; `reply` is what the server sends for it.
template <class Enumerate>
void clientEnumeration(benchmark::State& state, const std::string& reply, Enumerate enumerate) {
  RuleServer& s = ruleServer();
  cim::CIMClient client(s.repository.newHandle(), kNameSpace);
  const double faults = threadPageFaults();
  for (auto _ : state) {
    if (enumerate(client).numberOfElements() != static_cast<std::size_t>(kRules)) {
      state.SkipWithError("wrong number of objects enumerated");
    }
  }
  reportFaults(state, faults);
  state.SetItemsProcessed(state.iterations() * kRules);
  state.counters["objects"] = kRules;
  state.counters["reply_bytes"] = static_cast<double>(reply.size());
}

// decodeResponse alone of `reply`, the server's reply to `op`.
void decodeReply(benchmark::State& state, xml::Operation op, const std::string& reply) {
  const double faults = threadPageFaults();
  for (auto _ : state) {
    xml::OperationResponse decoded = xml::decodeResponse(op, reply, kNameSpace);
    if (decoded.instances.size() + decoded.paths.size() != static_cast<std::size_t>(kRules)) {
      state.SkipWithError("wrong number of objects decoded");
    }
  }
  reportFaults(state, faults);
  state.SetItemsProcessed(state.iterations() * kRules);
}

void BM_ClientEnumerateInstances(benchmark::State& state) {
  clientEnumeration(state, ruleServer().instancesReply, [](cim::CIMClient& client) {
    return client.enumInstancesE(schema::kRuleClass);
  });
}
BENCHMARK(BM_ClientEnumerateInstances)->Unit(benchmark::kMillisecond);

void BM_DecodeEnumerateInstancesReply(benchmark::State& state) {
  decodeReply(state, xml::Operation::EnumerateInstances, ruleServer().instancesReply);
}
BENCHMARK(BM_DecodeEnumerateInstancesReply)->Unit(benchmark::kMillisecond);

void BM_ClientEnumerateInstanceNames(benchmark::State& state) {
  clientEnumeration(state, ruleServer().namesReply, [](cim::CIMClient& client) {
    return client.enumInstanceNamesE(schema::kRuleClass);
  });
}
BENCHMARK(BM_ClientEnumerateInstanceNames)->Unit(benchmark::kMillisecond);

void BM_DecodeEnumerateInstanceNamesReply(benchmark::State& state) {
  decodeReply(state, xml::Operation::EnumerateInstanceNames, ruleServer().namesReply);
}
BENCHMARK(BM_DecodeEnumerateInstanceNamesReply)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
