// Fuzzes the server as a client meets it: the bytes of one input are one
// connection's, written to one end of a socket pair whose other end a fresh
// CimServer serves (libmicrohttpd's parsing, the service's limits, then
// CimServer's handler: the credential check, checkRequest and so
// decodeRequest, the operation on a fresh memory: repository that declares
// the classes of the corpus, GetClass or the CIM_ERR_NOT_SUPPORTED reply).
// The client's end reads what the server answers while it writes, then
// ends its sending and reads until the server closes.
//
// Besides the sanitizers, the harness holds the server to what it promises:
// its handler never throws (the server would answer 500), whatever it sends
// is HTTP, and the server stops cleanly after every input.

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CimServer.h"
#include "vela/cim/EmbeddedHandle.h"
#include "vela/cim/MOFCompiler.h"

namespace {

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
// corpus's Authorization headers; written once, private to its owner.
const std::string& credentialsFile() {
  static const std::string path = [] {
    char name[] = "/tmp/vela-fuzz-credentials-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) std::abort();
    const char line[] = "fuzz:secret\n";
    if (write(fd, line, sizeof line - 1) != static_cast<ssize_t>(sizeof line - 1)) std::abort();
    close(fd);
    return std::string(name);
  }();
  return path;
}

void require(bool condition) {
  if (!condition) std::abort();
}

// How long the server may take to answer and close, at most: far beyond
// what any input needs, short of libFuzzer's -timeout.
constexpr std::chrono::seconds kPatience(5);

// Writes `bytes` to `fd` (non-blocking) while `server` reads them and
// answers, ends the sending side, then reads until the server closes.
// Returns what was read.
std::string converse(vela::server::CimServer& server, int fd, const std::string& bytes) {
  std::string received;
  std::size_t sent = 0;
  bool sending = true;
  const auto until = std::chrono::steady_clock::now() + kPatience;
  char buffer[65536];
  while (std::chrono::steady_clock::now() < until) {
    if (sending && sent == bytes.size()) {
      ::shutdown(fd, SHUT_WR);
      sending = false;
    }
    bool moved = false;
    if (sending) {
      const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n > 0) sent += static_cast<std::size_t>(n);
      if (n < 0 && errno != EAGAIN) sending = false;
      moved = n > 0;
    }
    server.runOnce();
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n == 0 || (n < 0 && errno != EAGAIN)) break;
    if (n > 0) {
      received.append(buffer, static_cast<std::size_t>(n));
      moved = true;
    }
    if (!moved) {
      pollfd p{fd, POLLIN, 0};
      ::poll(&p, 1, 1);
    }
  }
  return received;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A fresh server and repository per input, so that no input depends on
  // the ones before it.
  const std::shared_ptr<cim::EmbeddedHandle> repository =
      cim::EmbeddedHandle::open("memory:", kNameSpace);
  repository->addClasses(kNameSpace, schema());
  vela::server::CimServerOptions options;
  options.namespaces = {kNameSpace};
  options.credentialsFile = credentialsFile();
  options.callerDriven = true;
  options.keepAliveSeconds = 2;
  options.requestSeconds = 2;
  std::mutex mutex;
  bool failed = false;
  options.log = [&](const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex);
    // The handler threw: nothing it runs is meant to.
    if (line.compare(0, 4, "500:") == 0) failed = true;
  };
  vela::server::CimServer server(options, repository);
  server.start();
  int pair[2];
  require(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) == 0);
  ::fcntl(pair[0], F_SETFL, O_NONBLOCK);
  server.serveConnection(pair[1]);
  const std::string answer =
      converse(server, pair[0], std::string(reinterpret_cast<const char*>(data), size));
  ::close(pair[0]);
  server.stop();
  require(answer.empty() || answer.compare(0, 7, "HTTP/1.") == 0);
  std::lock_guard<std::mutex> lock(mutex);
  require(!failed);
  return 0;
}
