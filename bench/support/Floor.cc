#include "Floor.h"

#include <curl/curl.h>

#include <string>

#include <vela/policy/SchemaNames.h>

#include "PolicyCorpus.h"
#include "xml/CIMXMLCodec.h"

namespace vela_bench {

namespace {

size_t discard(char*, size_t size, size_t count, void* bytes) {
  *static_cast<std::size_t*>(bytes) += size * count;
  return size * count;
}

// The request HttpHandle sends for the same getInstance, byte for byte
// (message IDs aside: the handle numbers its requests).
std::string getInstanceRequest(const cim::CIMObjectPath& path) {
  cim::xml::OperationRequest request;
  request.op = cim::xml::Operation::GetInstance;
  request.messageId = "1";
  request.nameSpace = kNameSpace;
  request.path = path;
  return cim::xml::encodeRequest(request);
}

}  // namespace

FloorServer& floorServer() {
  static FloorServer s;
  if (!s.association) {
    addRule(s.repository.direct(), 1, 1, 0);
    cim::CIMObjectPathEnumeration names =
        s.repository.direct().enumInstanceNamesE(schema::kConditionAssociationClass);
    s.association = names.nextElement();
  }
  return s;
}

void bareCurlGetInstance(benchmark::State& state) {
  FloorServer& s = floorServer();
  const std::string body = getInstanceRequest(s.association);
  const std::string url = s.repository.url() + "/cimom";
  CURL* curl = curl_easy_init();
  curl_slist* headers = nullptr;
  for (const char* line : {"Content-Type: application/xml; charset=\"utf-8\"",
                           "CIMOperation: MethodCall", "CIMMethod: GetInstance",
                           "CIMObject: root%2Fcimv2", "Expect:"}) {
    headers = curl_slist_append(headers, line);
  }
  std::size_t received = 0;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TCP_NODELAY, 1L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "vela-cim/0.1");
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
  for (auto _ : state) {
    if (curl_easy_perform(curl) != CURLE_OK) state.SkipWithError("the transfer failed");
  }
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  if (status != 200) state.SkipWithError("the server did not answer 200");
  state.SetItemsProcessed(state.iterations());
  state.counters["reply_bytes"] =
      state.iterations() ? static_cast<double>(received) / state.iterations() : 0;
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
}

}  // namespace vela_bench
