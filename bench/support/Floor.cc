/*
 * Measures an HTTP getInstance made with libcurl alone against a server in this process. The
 * request XML is encoded once, before the timed loop, and BarePost then sends the same bytes
 * through one easy handle, which lets curl reuse its connection. bareCurlPost uses the same class
 * for a single operation but keeps the reply. The server and the association to fetch are set up
 * by the first floorServer() call and shared by later ones.
 */
#include "Floor.h"

#include <curl/curl.h>

#include <stdexcept>
#include <string>

#include <vela/policy/SchemaNames.h>

#include "PolicyCorpus.h"
#include "xml/CIMXMLCodec.h"

namespace vela_bench {

namespace {

size_t discard(char*, size_t size, size_t count, void* bytes) {
  *static_cast<std::size_t*>(bytes) += size * count;
  // Any count other than the full size makes curl abort the transfer with a write error.
  return size * count;
}

size_t keep(char* data, size_t size, size_t count, void* body) {
  // curl may deliver one reply in several pieces, so each is appended.
  static_cast<std::string*>(body)->append(data, size * count);
  return size * count;
}

// One easy handle posting `body` to `url` + "/cimom" as the CIM operation
// `method`, with the headers HttpHandle sends; the reply goes to `write`.
class BarePost {
 public:
  // `body` and the target of `data` must outlive this object: curl keeps the pointers and copies
  // neither.
  BarePost(const std::string& url, const char* method, const std::string& body,
           curl_write_callback write, void* data)
      : m_url(url + "/cimom"),
        m_method(std::string("CIMMethod: ") + method),
        m_curl(curl_easy_init()) {
    // The CIMObject value is kNameSpace with its slash percent-encoded, so the two must change
    // together. The empty "Expect:" stops curl from adding "Expect: 100-continue", which could
    // make a larger post wait for an interim reply.
    for (const char* line :
         {"Content-Type: application/xml; charset=\"utf-8\"", "CIMOperation: MethodCall",
          m_method.c_str(), "CIMObject: root%2Fcimv2", "Expect:"}) {
      m_headers = curl_slist_append(m_headers, line);
    }
    curl_easy_setopt(m_curl, CURLOPT_URL, m_url.c_str());
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_curl, CURLOPT_TCP_NODELAY, 1L);
    curl_easy_setopt(m_curl, CURLOPT_USERAGENT, "vela-cim/0.1");
    curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, m_headers);
    curl_easy_setopt(m_curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(m_curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, write);
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, data);
  }
  ~BarePost() {
    curl_slist_free_all(m_headers);
    curl_easy_cleanup(m_curl);
  }
  BarePost(const BarePost&) = delete;
  BarePost& operator=(const BarePost&) = delete;

  // True means that the exchange completed, not that the server agreed: a 500 reply gives true as
  // well, so callers also check status().
  bool perform() { return curl_easy_perform(m_curl) == CURLE_OK; }
  long status() const {
    long status = 0;
    curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &status);
    return status;
  }

 private:
  std::string m_url;
  std::string m_method;
  CURL* m_curl;
  curl_slist* m_headers = nullptr;
};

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
  // A null association marks the first call. One rule with one condition and no actions yields a
  // single condition association, so the first name is the one wanted.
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
  std::size_t received = 0;
  BarePost post(s.repository.url(), "GetInstance", body, discard, &received);
  for (auto _ : state) {
    if (!post.perform()) state.SkipWithError("the transfer failed");
  }
  if (post.status() != 200) state.SkipWithError("the server did not answer 200");
  state.SetItemsProcessed(state.iterations());
  // `received` adds up over the whole loop: 3 replies of 2,000 bytes give 6,000 / 3 = 2,000.
  // Without iterations the counter is 0, which avoids dividing by zero.
  state.counters["reply_bytes"] =
      state.iterations() ? static_cast<double>(received) / state.iterations() : 0;
}

std::string bareCurlPost(const std::string& url, const char* method, const std::string& body) {
  std::string reply;
  BarePost post(url, method, body, keep, &reply);
  if (!post.perform()) throw std::runtime_error(std::string(method) + ": the transfer failed");
  if (post.status() != 200) {
    throw std::runtime_error(std::string(method) + ": HTTP " + std::to_string(post.status()));
  }
  return reply;
}

}  // namespace vela_bench
