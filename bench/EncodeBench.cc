// Encoding the two requests a commit sends most: CreateInstance of a rule
// instance, and ModifyInstance of an association (two references) fetched
// from the store.

#include <benchmark/benchmark.h>

#include <string>

#include <vela/cim/CIMClient.h>
#include <vela/policy/SchemaNames.h>

#include "support/BenchConfig.h"
#include "support/PolicyCorpus.h"
#include "xml/CIMXMLCodec.h"

namespace {

using namespace vela_bench;
namespace xml = cim::xml;

// The caller builds the request once, before the loop, so the time per iteration covers
// encodeRequest plus allocating and freeing the string it returns.
void encodeEach(benchmark::State& state, const xml::OperationRequest& request) {
  // Kept outside the loop because each body is destroyed with its iteration; the counter reports
  // the size of the last one.
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string body = xml::encodeRequest(request);
    bytes = body.size();
    benchmark::DoNotOptimize(body);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["request_bytes"] = static_cast<double>(bytes);
}

void BM_EncodeCreateRule(benchmark::State& state) {
  xml::OperationRequest request;
  request.op = xml::Operation::CreateInstance;
  request.nameSpace = kNameSpace;
  request.instance = ruleInstance(7);
  encodeEach(state, request);
}
BENCHMARK(BM_EncodeCreateRule);

void BM_EncodeModifyAssociation(benchmark::State& state) {
  cim::CIMClient client(memoryURL(), kNameSpace);
  addComputerSystem(client);
  // The rule must be stored before the names are enumerated, since nextElement below takes the
  // first association without asking hasMoreElements.
  const cim::CIMObjectPath rule = addRule(client, 7, 1, 0);
  cim::CIMObjectPathEnumeration names =
      client.enumInstanceNamesE(schema::kConditionAssociationClass);
  xml::OperationRequest request;
  request.op = xml::Operation::ModifyInstance;
  request.nameSpace = kNameSpace;
  request.instance = client.getInstance(names.nextElement());
  // The cast makes the value an unsigned short, where a plain 3 would be an int. The change stays
  // in the request: encodeEach only encodes it and sends nothing to the repository.
  request.instance.setProperty(schema::kGroupNumber, cim::CIMValue(static_cast<unsigned short>(3)));
  request.includeQualifiers = true;
  encodeEach(state, request);
}
BENCHMARK(BM_EncodeModifyAssociation);

}  // namespace

BENCHMARK_MAIN();
