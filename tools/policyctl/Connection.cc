#include "Connection.h"

#include <unistd.h>
#include <vela/cim/CIMInstance.h>
#include <vela/cim/CIMValue.h>
#include <vela/cim/EmbeddedHandle.h>
#include <vela/cim/Exception.h>
#include <vela/cim/MOFCompiler.h>
#include <vela/cim/NameSpace.h>
#include <vela/cim/URL.h>

#include "ClientDecorator.h"
#include "Credentials.h"
#include "DataDirectory.h"
#include "Failure.h"
#include "PolicyClasses.h"
#include "SchemaLocator.h"

namespace policyctl {
namespace {

std::string hostName() {
  char buffer[256] = {};
  if (gethostname(buffer, sizeof buffer - 1) != 0 || buffer[0] == '\0') return "localhost";
  return buffer;
}

// Whether the namespace declares the computer-system class and holds an
// instance of it.
struct Readiness {
  bool hasSchema = false;
  bool hasSystem = false;
};

Readiness probe(cim::CIMClient& client) {
  Readiness r;
  try {
    r.hasSystem = client.enumInstanceNamesE(kComputerSystemClass).hasMoreElements();
    r.hasSchema = true;
  } catch (const cim::CIMException& e) {
    if (e.getErrNo() != cim::CIM_ERR_INVALID_CLASS) throw;
  }
  return r;
}

void createSystem(cim::CIMClient& client) {
  cim::CIMInstance system(kComputerSystemClass);
  system.setProperty(schema::kCreationClassName, cim::CIMValue(kComputerSystemClass));
  system.setProperty(schema::kName, cim::CIMValue(cim::String(hostName())));
  try {
    client.createInstance(system);
  } catch (const cim::CIMException& e) {
    // Another policyctl may have made the repository ready at the same time.
    if (e.getErrNo() != cim::CIM_ERR_ALREADY_EXISTS) throw;
  }
}

// An embedded repository has no namespace apart from the classes declared
// in it: one without any does not exist.
bool namespaceExists(cim::CIMClient& client) {
  auto* embedded = dynamic_cast<cim::EmbeddedHandle*>(&client.getHandle());
  return !embedded || !embedded->getClasses(client.getNameSpace()).empty();
}

// A misspelt --namespace must not quietly make a namespace of its own: only
// the default one, or one asked for with --create-namespace, is made.
void requireNamespaceOrCreation(cim::CIMClient& client, const GlobalOptions& options,
                                const Endpoint& endpoint) {
  if (options.createNamespace || namespaceExists(client)) return;
  const cim::String ns = client.getNameSpace();
  if (ns.equalsIgnoreCase(cim::String(kDefaultNameSpace))) return;
  throw Failure(ExitStatus::kNotFound,
                "no namespace " + quote(ns.toStdString()) + " in " + endpoint.displayUrl +
                    "; give --create-namespace to make it with the policy schema");
}

std::string withSchema(const std::string& url, const GlobalOptions& options) {
  return url + "?mof=" + cim::percentEncode(locateSchema(options.schemaFile), "/");
}

void prepareEmbedded(const GlobalOptions& options, const Endpoint& endpoint, Connection& connection,
                     Access access) {
  const cim::String ns(options.nameSpace);
  if (endpoint.hasQuery) {
    connection.client = openClient(endpoint.url, ns);
    return;
  }
  if (endpoint.kind == Endpoint::kMemory) {
    connection.client = openClient(withSchema(endpoint.url, options), ns);
    createSystem(*connection.client);
    return;
  }
  if (access == Access::kRead && ::access(endpoint.file.c_str(), F_OK) == 0) {
    connection.client = openClient(endpoint.url + "?mode=ro", ns);
    if (probe(*connection.client).hasSchema) return;
    // The namespace must be made ready first, which writes.
    connection.client.reset();
  }
  connection.client = openClient(endpoint.url, ns);
  Readiness ready = probe(*connection.client);
  if (!ready.hasSchema) {
    requireNamespaceOrCreation(*connection.client, options, endpoint);
    connection.client.reset();
    connection.client = openClient(withSchema(endpoint.url, options), ns);
  }
  if (!ready.hasSystem) createSystem(*connection.client);
}

// As prepareEmbedded; a repository the CIM layer cannot open or compile into
// (not a repository file, unreadable, a bad schema) is reported as such.
// A repository file this start made is removed again when the start fails,
// so that a failed start leaves nothing behind.
void openEmbedded(const GlobalOptions& options, const Endpoint& endpoint, Connection& connection,
                  Access access) {
  const bool made = !endpoint.file.empty() && ::access(endpoint.file.c_str(), F_OK) != 0;
  try {
    try {
      prepareEmbedded(options, endpoint, connection, access);
    } catch (...) {
      if (made) {
        connection.client.reset();
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
          ::unlink((endpoint.file + suffix).c_str());
        }
      }
      throw;
    }
  } catch (const cim::CIMException&) {
    throw;
  } catch (const cim::MOFException&) {
    throw;
  } catch (const cim::Exception& e) {
    throw Failure(ExitStatus::kRepository,
                  "cannot open repository " + endpoint.displayUrl + ": " + e.what());
  }
}

}  // namespace

Endpoint selectEndpoint(const GlobalOptions& options) {
  if (options.url.empty()) return sqliteEndpoint(defaultRepositoryFile());
  return parseEndpoint(options.url);
}

void openConnection(const GlobalOptions& options, const Endpoint& endpoint, Connection& connection,
                    Access access, std::ostream* debugLog) {
  connection.where = endpoint.displayUrl;
  try {
    cim::canonicalNameSpace(cim::String(options.nameSpace));
  } catch (const cim::InvalidNameSpaceException& e) {
    throw Failure(ExitStatus::kUsage, std::string("bad --namespace: ") + e.what());
  }
  if (endpoint.kind != Endpoint::kHttp) {
    openEmbedded(options, endpoint, connection, access);
    return;
  }
  connection.password = obtainPassword(options, endpoint);
  cim::ClientOptions clientOptions;
  if (!endpoint.user.empty()) {
    clientOptions.user = cim::String(endpoint.user);
    clientOptions.password = cim::String(connection.password);
  }
  clientOptions.verifyPeer = !options.insecure;
  clientOptions.caFile = options.caFile;
  if (options.timeoutSeconds != 0) {
    clientOptions.connectTimeoutMs = static_cast<long>(options.timeoutSeconds) * 1000;
    clientOptions.requestTimeoutMs = clientOptions.connectTimeoutMs;
  }
  if (options.debug && debugLog) {
    clientOptions.trace = [debugLog](const cim::RequestTrace& t) {
      *debugLog << "policyctl: debug: " << t.operation << ' ' << oneLine(t.target) << ": HTTP "
                << (t.httpStatus != 0 ? std::to_string(t.httpStatus) : std::string("none")) << ", "
                << t.outcome << ", " << t.elapsedMs << " ms\n";
    };
  }
  connection.client = openClient(endpoint.url, cim::String(options.nameSpace), clientOptions);
}

}  // namespace policyctl
