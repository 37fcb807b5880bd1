// Fuzzes the server's request parsing, as the server runs it on the bytes of
// one connection: its RequestFramer finds where each request ends (fed the
// bytes in reads of varying sizes, as they arrive from a socket), and each
// complete request goes, with the Expect line taken out as the front door
// does, to the server's RequestProcessor (cpp-httplib's request parser,
// routing to POST /cimom). The handler takes the request as CimServer does:
// Credentials::accepts and lists on the Authorization header, checkRequest
// (and so decodeRequest) on the CIM headers and body, then the operation on a
// fresh memory: repository that declares the classes of the corpus, GetClass
// or the CIM_ERR_NOT_SUPPORTED reply. Up to eight requests are kept alive.
//
// Besides the sanitizers, the harness holds the code to what it promises:
// the framer gives the same outcome whether the bytes come in one read or in
// many; checkRequest, runOperation and the handler never throw; a decoded
// request encodes again (encodeRequest may refuse only with
// CIMXMLEncodeException) and the encoding decodes again.

#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "Credentials.h"
#include "GetClass.h"
#include "OperationRunner.h"
#include "RequestCheck.h"
#include "RequestFramer.h"
#include "RequestProcessor.h"
#include "UnservedMethod.h"
#include "vela/cim/EmbeddedHandle.h"
#include "vela/cim/MOFCompiler.h"
#include "xml/CIMXMLCodec.h"

namespace {

using vela::server::CheckedRequest;

const char kNameSpace[] = "root/fuzz";

// The classes of the initial corpus's requests.
const char kSchema[] = R"(
class Ex_Base { [Key] string Name; };
[Association] class Ex_Link { [Key] Ex_Base REF Left; [Key] Ex_Base REF Middle; [Key] Ex_Base REF Right; };
class Ex_Rule : Ex_Base {
  [Key] uint16 Slot; [Key] boolean Enabled;
  sint8 Small; uint64 Big; sint64 Offset; real32 Ratio; real64 Weight; char16 Letter;
  datetime When; datetime Every; string Label; string Missing; uint32 Codes[]; string Names[];
  Ex_Link REF Owner; [EmbeddedInstance("Ex_Detail")] string Detail;
};
)";

const cim::CIMClassArray& schema() {
  static const cim::CIMClassArray classes = cim::compileMOF(kSchema, "schema.mof").classes;
  return classes;
}

// The server's credentials file, with the one user "fuzz:secret" of the
// corpus's Authorization headers.
const vela::server::Credentials& credentials() {
  static const vela::server::Credentials loaded = [] {
    char path[] = "/tmp/vela-fuzz-credentials-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) std::abort();
    const char line[] = "fuzz:secret\n";
    if (write(fd, line, sizeof line - 1) != static_cast<ssize_t>(sizeof line - 1)) std::abort();
    close(fd);
    vela::server::Credentials c = vela::server::Credentials::load(path);
    unlink(path);
    return c;
  }();
  return loaded;
}

std::optional<std::string> headerOf(const httplib::Request& request, const char* name) {
  if (!request.has_header(name)) return std::nullopt;
  return request.get_header_value(name);
}

void reencode(const cim::xml::OperationRequest& decoded) {
  std::string body;
  try {
    body = cim::xml::encodeRequest(decoded);
  } catch (const cim::xml::CIMXMLEncodeException&) {
    return;  // Holds something CIM-XML cannot carry the way this encoder writes it.
  }
  try {
    cim::xml::decodeRequest(body);
  } catch (const cim::CIMXMLParseException&) {
    std::abort();  // The decoder refuses what the encoder wrote.
  }
}

void require(bool condition) {
  if (!condition) std::abort();
}

void checkCredentials(const httplib::Request& request) {
  const std::optional<std::string> authorization = headerOf(request, "Authorization");
  std::string user;
  if (authorization && credentials().accepts(*authorization, user)) return;
  if (!user.empty()) credentials().lists(user);
}

void runInstanceOperation(const cim::xml::OperationRequest& call,
                          cim::EmbeddedHandle& repository) {
  reencode(call);
  try {
    cim::xml::encodeResponse(vela::server::runOperation(repository, call));
  } catch (const cim::xml::CIMXMLEncodeException&) {
    // A result CIM-XML cannot carry; CimServer answers CIM_ERR_FAILED.
  }
}

void getClass(const vela::server::ClassRequest& call, cim::EmbeddedHandle& repository) {
  const cim::CIMClassArray classes = repository.getClasses(call.nameSpace);
  if (const cim::CIMClass* found = vela::server::findClass(classes, call.className)) {
    vela::server::encodeClassResponse(call, *found, classes);
  } else {
    vela::server::encodeClassError(call, cim::CIM_ERR_NOT_FOUND, "not declared");
  }
}

// What CimServer's POST /cimom handler does with a request.
void serve(const httplib::Request& request, cim::EmbeddedHandle& repository) {
  try {
    checkCredentials(request);
    vela::server::CimHeaders headers;
    headers.cimOperation = headerOf(request, "CIMOperation");
    headers.cimMethod = headerOf(request, "CIMMethod");
    headers.cimObject = headerOf(request, "CIMObject");
    headers.cimProtocolVersion = headerOf(request, "CIMProtocolVersion");
    const CheckedRequest checked = vela::server::checkRequest(headers, request.body,
                                                              cim::xml::DecodeLimits());
    if (const auto* call = std::get_if<cim::xml::OperationRequest>(&checked)) {
      runInstanceOperation(*call, repository);
    } else if (const auto* call = std::get_if<vela::server::ClassRequest>(&checked)) {
      getClass(*call, repository);
    } else if (const auto* call = std::get_if<vela::server::UnservedMethod>(&checked)) {
      vela::server::encodeNotSupported(*call);
    }
  } catch (...) {
    // CimServer would log it and answer 500; nothing here is meant to throw.
    std::abort();
  }
}

// The sizes of the reads that deliver a connection's bytes, in turn.
const std::size_t kReadSizes[] = {1, 3, 17, 64, 509, 4096, 2, 1000};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One processor for every input (its routes do not change); one repository
  // per input, so that no input depends on the ones before it.
  static cim::EmbeddedHandle* repository = nullptr;
  static vela::server::RequestProcessor* const processor = [] {
    auto* p = new vela::server::RequestProcessor;
    p->set_payload_max_length(16u * 1024u * 1024u);
    p->set_keep_alive_max_count(10000);
    p->Post("/cimom", [](const httplib::Request& request, httplib::Response& response) {
      serve(request, *repository);
      response.status = 200;
    });
    return p;
  }();
  const std::shared_ptr<cim::EmbeddedHandle> fresh =
      cim::EmbeddedHandle::open("memory:", kNameSpace);
  fresh->addClasses(kNameSpace, schema());
  repository = fresh.get();

  const vela::server::FramingLimits limits;
  std::string unsent(reinterpret_cast<const char*>(data), size);
  std::size_t reads = 0;
  for (int requests = 0; requests < 8; ++requests) {
    // Empty lines before a request are ignored, as the front door does.
    unsent.erase(0, std::min(unsent.find_first_not_of("\r\n"), unsent.size()));
    if (unsent.empty()) break;
    vela::server::RequestFramer framer(limits);
    std::string received;
    vela::server::Framing framing;
    while (framing.kind == vela::server::Framing::kIncomplete && received.size() < unsent.size()) {
      const std::size_t n = kReadSizes[reads++ % (sizeof kReadSizes / sizeof kReadSizes[0])];
      received.append(unsent, received.size(), n);
      framing = framer.examine(received);
    }
    // The same bytes in one read must be framed the same.
    const vela::server::Framing whole = vela::server::RequestFramer(limits).examine(unsent);
    require(whole.kind == framing.kind);
    require(whole.kind != vela::server::Framing::kComplete ||
            whole.requestBytes == framing.requestBytes);
    require(whole.kind != vela::server::Framing::kRefused || whole.status == framing.status);
    if (framing.kind != vela::server::Framing::kComplete) break;
    require(framing.requestBytes <= received.size());
    std::string request = unsent.substr(0, framing.requestBytes);
    unsent.erase(0, framing.requestBytes);
    if (framer.expectLineEnd() > framer.expectLineBegin()) {
      request.erase(framer.expectLineBegin(), framer.expectLineEnd() - framer.expectLineBegin());
    }
    vela::server::BufferedExchange exchange(std::move(request), "127.0.0.1", 49152, "127.0.0.1",
                                            5988);
    if (!processor->serve(exchange, unsent.empty())) break;
  }
  repository = nullptr;
  return 0;
}
