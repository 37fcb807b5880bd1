// Decoding an EnumerateInstances response of 10,000 condition instances of
// about 1 KB each into CIMInstances, against only parsing the same bytes with
// pugixml: the codec's own cost over the XML parser's. The same again on the
// bytes a real server wrote: 1,000 condition instances made from a captured
// OpenPegasus reply (../shared/cimxml-assoc). Both run with glibc's default
// heap, as a client does.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

void reportSize(benchmark::State& state, const std::string& body, int instances) {
  state.SetItemsProcessed(state.iterations() * instances);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(body.size()));
  state.counters["instances"] = instances;
  state.counters["bytes_per_instance"] = static_cast<double>(body.size()) / instances;
}

void decodeLoop(benchmark::State& state, const std::string& body, int instances) {
  for (auto _ : state) {
    xml::OperationResponse decoded =
        xml::decodeResponse(xml::Operation::EnumerateInstances, body, kNameSpace);
    if (decoded.instances.size() != static_cast<std::size_t>(instances)) {
      state.SkipWithError("wrong number of instances decoded");
    }
    benchmark::DoNotOptimize(decoded);
  }
  reportSize(state, body, instances);
}

// pugixml's default parse (escapes, line ends, CDATA): a DOM of the same
// bytes and nothing more.
void parseLoop(benchmark::State& state, const std::string& body, int instances) {
  for (auto _ : state) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        document.load_buffer(body.data(), body.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) state.SkipWithError(parsed.description());
    benchmark::DoNotOptimize(document.first_child());
  }
  reportSize(state, body, instances);
}

void BM_DecodeEnumerateInstances(benchmark::State& state) {
  decodeLoop(state, enumerationResponse(), kInstances);
}

void BM_ParseEnumerateInstancesPugixml(benchmark::State& state) {
  parseLoop(state, enumerationResponse(), kInstances);
}

// The captured reply of a real server to EnumerateInstances of the condition
// class: a few instances, in that server's layout (a line per element,
// INSTANCENAME keys in its order, attributes spaced its way).
constexpr const char kCapturedReply[] =
    "cimxml-assoc/81-EnumerateInstances-conditions.response.xml";
constexpr int kCapturedInstances = 1000;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::string();
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// `chunk` with "-<n>" added to the text of every element that follows
// NAME="PolicyConditionName" (the key's KEYVALUE and the property's VALUE),
// so that each copy is an instance of its own.
std::string withDistinctKey(std::string chunk, int n) {
  const std::string marker = "NAME=\"PolicyConditionName\"";
  const std::string suffix = "-" + std::to_string(n);
  for (std::size_t at = chunk.find(marker); at != std::string::npos;
       at = chunk.find(marker, at + marker.size())) {
    const std::size_t close = chunk.find("</", chunk.find('>', chunk.find('>', at) + 1));
    if (close == std::string::npos) break;
    chunk.insert(close, suffix);
  }
  return chunk;
}

// kCapturedInstances instances in the captured server's bytes: its reply with
// the VALUE.NAMEDINSTANCE elements it holds repeated, each copy with its own
// PolicyConditionName. Empty when the capture is not there.
const std::string& capturedServerResponse() {
  static const std::string body = [] {
    const std::string captured = readFile(sharedDir() + "/" + kCapturedReply);
    const std::string open = "<VALUE.NAMEDINSTANCE>";
    const std::string close = "</VALUE.NAMEDINSTANCE>";
    const std::size_t first = captured.find(open);
    const std::size_t last = captured.rfind(close);
    if (first == std::string::npos || last == std::string::npos) return std::string();
    std::vector<std::string> elements;
    for (std::size_t at = first; at != std::string::npos && at < last;
         at = captured.find(open, at + open.size())) {
      const std::size_t end = captured.find(close, at) + close.size();
      elements.push_back(captured.substr(at, end - at) + "\n");
    }
    std::string out = captured.substr(0, first);
    for (int i = 0; i < kCapturedInstances; ++i) {
      out += withDistinctKey(elements[i % elements.size()], i / static_cast<int>(elements.size()));
    }
    out += captured.substr(last + close.size());
    return out;
  }();
  return body;
}

void BM_DecodeCapturedServerReply(benchmark::State& state) {
  decodeLoop(state, capturedServerResponse(), kCapturedInstances);
}

void BM_ParseCapturedServerReplyPugixml(benchmark::State& state) {
  parseLoop(state, capturedServerResponse(), kCapturedInstances);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const auto milliseconds = [](benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond);
  };
  milliseconds(
      benchmark::RegisterBenchmark("BM_DecodeEnumerateInstances", BM_DecodeEnumerateInstances));
  milliseconds(benchmark::RegisterBenchmark("BM_ParseEnumerateInstancesPugixml",
                                            BM_ParseEnumerateInstancesPugixml));
  if (capturedServerResponse().empty()) {
    std::fprintf(stderr, "decode_bench: skipping the captured server reply: %s/%s is absent\n",
                 sharedDir().c_str(), kCapturedReply);
  } else {
    milliseconds(
        benchmark::RegisterBenchmark("BM_DecodeCapturedServerReply", BM_DecodeCapturedServerReply));
    milliseconds(benchmark::RegisterBenchmark("BM_ParseCapturedServerReplyPugixml",
                                              BM_ParseCapturedServerReplyPugixml));
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
