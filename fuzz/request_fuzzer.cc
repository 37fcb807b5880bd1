// Fuzzes the server's request parsing. The server offers no function of its
// own that parses a raw HTTP request: cpp-httplib reads the request line,
// headers and body, and CimServer passes the Authorization header to
// Credentials::accepts and the CIM headers and body to checkRequest (which
// calls the codec's decodeRequest). This harness does the same: each input is
// the bytes a client sends on one connection, read by cpp-httplib's request
// parser (Server::process_request, over an in-memory stream, up to eight
// requests kept alive) into a POST /cimom handler that takes the headers as
// CimServer does. A request checkRequest accepts runs, as CimServer runs it,
// on a fresh memory: repository that declares the classes of the corpus.
//
// checkRequest and runOperation never throw: an exception from them is a
// finding. A decoded request must encode again (encodeRequest may refuse only
// with CIMXMLEncodeException) and the encoding must decode again.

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

// The bytes of one connection: read once, writes discarded.
class InputStream : public httplib::Stream {
 public:
  InputStream(const std::uint8_t* data, std::size_t size)
      : m_data(reinterpret_cast<const char*>(data)), m_size(size) {}
  bool is_readable() const override { return true; }
  bool is_writable() const override { return true; }
  ssize_t read(char* ptr, std::size_t size) override {
    const std::size_t n = std::min(size, m_size - m_offset);
    std::memcpy(ptr, m_data + m_offset, n);
    m_offset += n;
    return static_cast<ssize_t>(n);
  }
  ssize_t write(const char*, std::size_t size) override { return static_cast<ssize_t>(size); }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = "127.0.0.1";
    port = 49152;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip = "127.0.0.1";
    port = 5988;
  }
  socket_t socket() const override { return INVALID_SOCKET; }
  bool exhausted() const { return m_offset == m_size; }

 private:
  const char* m_data;
  std::size_t m_size;
  std::size_t m_offset = 0;
};

// cpp-httplib's server, reading requests from a stream instead of a socket.
class StreamServer : public httplib::Server {
 public:
  bool serveOne(httplib::Stream& stream, bool& closed) {
    return process_request(stream, false, closed, nullptr);
  }
};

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

void serve(const httplib::Request& request, cim::EmbeddedHandle& repository) {
  try {
    if (const std::optional<std::string> authorization = headerOf(request, "Authorization")) {
      std::string user;
      credentials().accepts(*authorization, user);
    }
    vela::server::CimHeaders headers;
    headers.cimOperation = headerOf(request, "CIMOperation");
    headers.cimMethod = headerOf(request, "CIMMethod");
    headers.cimObject = headerOf(request, "CIMObject");
    headers.cimProtocolVersion = headerOf(request, "CIMProtocolVersion");
    const CheckedRequest checked = vela::server::checkRequest(headers, request.body,
                                                              cim::xml::DecodeLimits());
    if (const auto* call = std::get_if<cim::xml::OperationRequest>(&checked)) {
      reencode(*call);
      cim::xml::encodeResponse(vela::server::runOperation(repository, *call));
    } else if (const auto* getClass = std::get_if<vela::server::ClassRequest>(&checked)) {
      if (const cim::CIMClass* found = vela::server::findClass(schema(), getClass->className)) {
        vela::server::encodeClassResponse(*getClass, *found, schema());
      }
    }
  } catch (const cim::xml::CIMXMLEncodeException&) {
    // A result CIM-XML cannot carry; CimServer answers CIM_ERR_FAILED.
  } catch (...) {
    // cpp-httplib would turn this into a 500 reply; the server's checks
    // promise not to throw.
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One server for every input (its routes do not change); one repository
  // per input, so that no input depends on the ones before it.
  static cim::EmbeddedHandle* repository = nullptr;
  static StreamServer* const server = [] {
    StreamServer* s = new StreamServer;
    s->set_payload_max_length(16u * 1024u * 1024u);
    s->Post("/cimom", [](const httplib::Request& request, httplib::Response& response) {
      serve(request, *repository);
      response.status = 200;
    });
    return s;
  }();
  const std::shared_ptr<cim::EmbeddedHandle> fresh = cim::EmbeddedHandle::open("memory:", kNameSpace);
  fresh->addClasses(kNameSpace, schema());
  repository = fresh.get();
  InputStream stream(data, size);
  bool closed = false;
  for (int i = 0; i < 8 && !closed && !stream.exhausted(); ++i) {
    if (!server->serveOne(stream, closed)) break;
  }
  repository = nullptr;
  return 0;
}
