// vela-cimserver: serves the embedded repository as a CIM-XML server.

#include <gnutls/gnutls.h>
#include <microhttpd.h>
#include <openssl/crypto.h>

#include <vela/cim/Version.h>

#include <CLI/CLI.hpp>

#include <pthread.h>
#include <signal.h>

#include <exception>
#include <iostream>
#include <mutex>

#include "CimServer.h"

// Parses the options, settles those that depend on each other, blocks the stop signals and then
// runs the server while this thread waits in sigwait. The exit status is 2 for contradicting
// namespace options, 1 for an exception and 0 after a stop signal; CLI11 supplies its own for a
// parse error.
int main(int argc, char** argv) {
  vela::server::CimServerOptions options;
  bool anyNamespace = false;
  bool quiet = false;
  // Kept apart from options.namespaces so that the check after parsing can tell names given by the
  // user from the default list.
  std::vector<std::string> namespaces;
  CLI::App app{
      "vela-cimserver: a CIM-XML server (DSP0200) over the embedded repository.\n"
      "Serves CreateInstance, GetInstance, ModifyInstance, DeleteInstance,\n"
      "EnumerateInstanceNames, EnumerateInstances, References, ReferenceNames,\n"
      "Associators and AssociatorNames on POST /cimom."};
  app.set_version_flag("--version",
                       std::string("vela-cimserver ") + VELA_CIMSERVER_VERSION + "\nlibvela-cim " +
                           cim::libraryVersion() + "\n" + cim::componentVersions() +
                           ", libmicrohttpd " + MHD_get_version() + ", GnuTLS " +
                           gnutls_check_version(nullptr) + ", " + OpenSSL_version(OPENSSL_VERSION));
  app.add_option("--repository", options.repositoryUrl,
                 "memory:, memory:?mof=FILE, sqlite:PATH or sqlite:PATH?mof=FILE")
      ->capture_default_str();
  app.add_option("--mof", options.mofFiles, "a MOF file to load into every served namespace")
      ->check(CLI::ExistingFile);
  app.add_option("--namespace", namespaces, "a namespace to serve (default root/cimv2)");
  app.add_flag("--any-namespace", anyNamespace, "serve every namespace");
  app.add_option("--bind", options.bindAddress, "the address to listen on")->capture_default_str();
  // -1 lies outside the range the check accepts, so it marks an option not given; 0 is a real
  // value here.
  int port = -1;
  app.add_option("--port", port,
                 "the port to listen on (default 5988, 5989 with TLS); 0 picks a free one")
      ->check(CLI::Range(0, 65535));
  app.add_option("--credentials", options.credentialsFile,
                 "a file of user:password lines (mode 600); requires HTTP Basic authentication");
  app.add_option("--max-request-bytes", options.maxRequestBytes, "refuse larger requests (413)")
      ->capture_default_str();
  app.add_option("--threads", options.threads, "threads serving connections")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  app.add_option("--tls-cert", options.tlsCertFile, "PEM certificate: serve HTTPS")
      ->check(CLI::ExistingFile);
  app.add_option("--tls-key", options.tlsKeyFile, "PEM private key of --tls-cert")
      ->check(CLI::ExistingFile);
  bool noAssociations = false;
  app.add_flag("--no-association-operations", noAssociations,
               "answer References, ReferenceNames, Associators and AssociatorNames with "
               "CIM_ERR_NOT_SUPPORTED, as a CIMOM without them does");
  app.add_flag("--quiet", quiet, "log nothing but the listening address");
  // This macro returns from main on a parse error, and also after --help or --version.
  CLI11_PARSE(app, argc, argv);

  if (anyNamespace && !namespaces.empty()) {
    std::cerr << "vela-cimserver: --namespace and --any-namespace exclude each other\n";
    return 2;
  }
  // Without --port this gives 5988, or 5989 once --tls-cert is set; --port 0 passes the test and
  // stays 0.
  options.port = port >= 0 ? port : (options.tlsCertFile.empty() ? 5988 : 5989);
  if (anyNamespace) options.namespaces.clear();
  options.associationOperations = !noAssociations;
  if (!namespaces.empty()) options.namespaces = namespaces;
  // Declared outside the try block because the log callback refers to it: the server is destroyed
  // first. The lock keeps lines logged by different threads from mixing.
  std::mutex logMutex;
  if (!quiet) {
    options.log = [&logMutex](const std::string& line) {
      std::lock_guard<std::mutex> lock(logMutex);
      std::cerr << "vela-cimserver: " << line << '\n';
    };
  }

  // SIGINT and SIGTERM stop the server: blocked here, before any thread
  // starts, so that every thread inherits the mask and only sigwait sees them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  try {
    vela::server::CimServer server(options);
    const int boundPort = server.start();
    // Prints boundPort, since with --port 0 the number is known only after start(). std::endl
    // flushes, so a program reading this through a pipe sees the line at once.
    std::cout << "vela-cimserver: listening on " << options.bindAddress << ":" << boundPort
              << (options.tlsCertFile.empty() ? " (http)" : " (https)") << std::endl;
    int received = 0;
    // Waits until either signal is pending and consumes it; both lead to the same stop.
    sigwait(&stopSignals, &received);
    server.stop();
  } catch (const std::exception& e) {
    std::cerr << "vela-cimserver: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
