#ifndef VELA_SERVER_CIMSERVER_H
#define VELA_SERVER_CIMSERVER_H

// A CIM-XML server (DSP0200 over HTTP or HTTPS) in front of the embedded
// repository: the six instance operations and the four association
// operations, POSTed to /cimom.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vela/cim/EmbeddedHandle.h"

namespace vela {
namespace server {

struct CimServerOptions {
  // The repository, as EmbeddedHandle::open takes it: "memory:",
  // "memory:?mof=FILE", "sqlite:PATH"... Its MOF files go into the first
  // served namespace (root/cimv2 when any namespace is served).
  std::string repositoryUrl = "memory:";
  // More MOF files, loaded into every listed namespace (root/cimv2 when
  // any namespace is served).
  std::vector<std::string> mofFiles;
  // The namespaces served; empty: every namespace. A request for another
  // one gets CIM_ERR_INVALID_NAMESPACE.
  std::vector<std::string> namespaces = {"root/cimv2"};
  std::string bindAddress = "127.0.0.1";
  int port = 0;  // 0: any free port
  // A file of user:password lines; empty: no authentication. It must be
  // private to its owner.
  std::string credentialsFile;
  std::size_t maxRequestBytes = 16u * 1024u * 1024u;
  // Requests are served by a pool of this many threads. A connection holds
  // a thread only while its request runs: one thread reads every request
  // whole before it is served, and writes every response.
  int threads = 8;
  // An idle kept-alive connection is closed after this many seconds.
  int keepAliveSeconds = 5;
  // A request must arrive whole within this many seconds of its first byte
  // (else 408), and its response be taken within as many again.
  int requestSeconds = 30;
  // Connections beyond this many are answered 503 and closed.
  std::size_t maxConnections = 1024;
  // Serves References, ReferenceNames, Associators and AssociatorNames; when
  // false they are answered CIM_ERR_NOT_SUPPORTED, as by a CIMOM that lacks
  // them.
  bool associationOperations = true;
  // True: no listening socket and no threads of its own; connections come
  // through serveConnection and move on in runOnce, on the caller's thread
  // (the request fuzzer's way in).
  bool callerDriven = false;
  // PEM files: both given, the server speaks HTTPS only.
  std::string tlsCertFile;
  std::string tlsKeyFile;
  // Receives one line per request (operation, namespace, outcome) and per
  // refused login (the user name only). Never a password or a header.
  std::function<void(const std::string&)> log;
};

// Thread safety: start and stop are called from one thread; requests are
// served concurrently (the EmbeddedHandle serialises them). Not copyable.
class CimServer {
 public:
  // Opens the repository, loads the MOF files and the credentials.
  // Throws: std::runtime_error for bad options (a credentials file that is
  //         unreadable, malformed or readable by others; one TLS file
  //         without the other); the repository's exceptions (cim::Exception
  //         and its kinds) when it cannot be opened or a MOF fails.
  explicit CimServer(const CimServerOptions& options);
  // Serves `repository` instead of opening options.repositoryUrl (its MOF
  // files are still loaded into it).
  CimServer(const CimServerOptions& options, std::shared_ptr<cim::EmbeddedHandle> repository);
  ~CimServer();
  CimServer(const CimServer&) = delete;
  CimServer& operator=(const CimServer&) = delete;

  // Binds and starts serving in the background. Returns the bound port.
  // Requires: not started.
  // Throws: std::runtime_error when the address cannot be bound or the TLS
  //         files cannot be used.
  int start();
  // Serves the connected socket `fd` as an accepted connection, and owns it.
  // Requires: started.
  void serveConnection(int fd);
  // callerDriven: reads, serves and writes what the connections have ready
  // now, without waiting. Requires: started.
  void runOnce();
  // Stops serving: closes idle connections and waits for the requests in
  // progress and their responses (each at most requestSeconds). Idempotent.
  void stop();

  cim::EmbeddedHandle& repository() { return *m_repository; }

 private:
  class Impl;
  std::shared_ptr<cim::EmbeddedHandle> m_repository;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace server
}  // namespace vela

#endif
