// Decoding an EnumerateInstances response of 10,000 condition instances of
// about 1 KB each into CIMInstances, against only parsing the same bytes with
// pugixml: the codec's own cost over the XML parser's.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <string>

#include <pugixml.hpp>

#include <vela/cim/CIMClient.h>
#include <vela/cim/EmbeddedHandle.h>
#include <vela/policy/SchemaNames.h>

#include "support/BenchConfig.h"
#include "support/PolicyCorpus.h"
#include "xml/CIMXMLCodec.h"

namespace {

using namespace vela_bench;
namespace xml = cim::xml;

constexpr int kInstances = 10000;

// Both sides build and free tens of megabytes per iteration. With glibc's
// default, adaptive thresholds, whether that memory goes back to the kernel
// (and is faulted in again: 20 ms per iteration here) depends on the order
// of earlier allocations, not on the code measured. Keeping the heap makes
// the figures repeatable.
const bool kHeapKept = [] {
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  return true;
}();

// The response a server sends for EnumerateInstances of the condition class
// holding kInstances conditions: each instance with its path, as stored.
const std::string& enumerationResponse() {
  static const std::string body = [] {
    cim::CIMClient client(memoryURL(), kNameSpace);
    addComputerSystem(client);
    const cim::String ruleName =
        ruleInstance(0).getPropertyValue(schema::kPolicyRuleName).toString();
    for (int i = 0; i < kInstances; ++i) client.createInstance(conditionInstance(ruleName, i));
    cim::CIMInstanceEnumeration all = client.enumInstancesE(schema::kConditionClass);
    xml::OperationResponse response;
    response.op = xml::Operation::EnumerateInstances;
    while (all.hasMoreElements()) response.instances.push_back(all.nextElement());
    return xml::encodeResponse(response);
  }();
  return body;
}

void reportSize(benchmark::State& state, const std::string& body) {
  state.SetItemsProcessed(state.iterations() * kInstances);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(body.size()));
  state.counters["instances"] = kInstances;
  state.counters["bytes_per_instance"] = static_cast<double>(body.size()) / kInstances;
}

void BM_DecodeEnumerateInstances(benchmark::State& state) {
  const std::string& body = enumerationResponse();
  for (auto _ : state) {
    xml::OperationResponse decoded =
        xml::decodeResponse(xml::Operation::EnumerateInstances, body, kNameSpace);
    if (decoded.instances.size() != static_cast<std::size_t>(kInstances)) {
      state.SkipWithError("wrong number of instances decoded");
    }
    benchmark::DoNotOptimize(decoded);
  }
  reportSize(state, body);
}
BENCHMARK(BM_DecodeEnumerateInstances)->Unit(benchmark::kMillisecond);

// pugixml's default parse (escapes, line ends, CDATA): a DOM of the same
// bytes and nothing more.
void BM_ParseEnumerateInstancesPugixml(benchmark::State& state) {
  const std::string& body = enumerationResponse();
  for (auto _ : state) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        document.load_buffer(body.data(), body.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) state.SkipWithError(parsed.description());
    benchmark::DoNotOptimize(document.first_child());
  }
  reportSize(state, body);
}
BENCHMARK(BM_ParseEnumerateInstancesPugixml)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
