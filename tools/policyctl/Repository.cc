/*
 * Picks the repository a command works on and opens a client to it. selectEndpoint yields the
 * endpoint that openConnection then takes: an HTTP endpoint gets credentials, peer verification
 * and timeouts, while an embedded one is opened and made ready for use. Making ready means
 * compiling the schema in if the system class is undeclared, and creating the computer-system
 * instance if none is stored. The open client and the display URL end up in the caller's
 * Connection.
 */
#include "Repository.h"

#include <unistd.h>
#include <vela/cim/CIMInstance.h>
#include <vela/cim/CIMValue.h>
#include <vela/cim/Exception.h>
#include <vela/cim/MOFCompiler.h>

#include "ClientDecorator.h"
#include "Credentials.h"
#include "DataDirectory.h"
#include "Failure.h"
#include "PercentEncoding.h"
#include "SchemaLocator.h"

namespace policyctl {
namespace {

const char kSystemClass[] = "Vantrel_UnitaryComputerSystem";

std::string hostName() {
  char buffer[256] = {};
  // Passing one byte less than the zeroed buffer holds keeps the last byte zero, so a name cut to
  // fit is still terminated.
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
    // If the class is undeclared this throws before either flag is set, so probe never returns
    // hasSystem without hasSchema.
    r.hasSystem = client.enumInstanceNamesE(kSystemClass).hasMoreElements();
    r.hasSchema = true;
  } catch (const cim::CIMException& e) {
    if (e.getErrNo() != cim::CIM_ERR_INVALID_CLASS) throw;
  }
  return r;
}

void createSystem(cim::CIMClient& client) {
  cim::CIMInstance system(kSystemClass);
  system.setProperty("CreationClassName", cim::CIMValue(kSystemClass));
  system.setProperty("Name", cim::CIMValue(cim::String(hostName())));
  try {
    client.createInstance(system);
  } catch (const cim::CIMException& e) {
    // Another policyctl may have made the repository ready at the same time.
    if (e.getErrNo() != cim::CIM_ERR_ALREADY_EXISTS) throw;
  }
}

std::string withSchema(const std::string& url, const GlobalOptions& options) {
  return url + "?mof=" + percentEncode(locateSchema(options.schemaFile));
}

void prepareEmbedded(const GlobalOptions& options, const Endpoint& endpoint,
                     Connection& connection) {
  const cim::String ns(options.nameSpace);
  // A URL with its own query is opened as given, with no schema added and no system instance
  // created; withSchema relies on this, as it appends a query of its own.
  if (endpoint.hasQuery) {
    connection.client = openClient(endpoint.url, ns);
    return;
  }
  if (endpoint.kind == Endpoint::kMemory) {
    connection.client = openClient(withSchema(endpoint.url, options), ns);
    createSystem(*connection.client);
    return;
  }
  connection.client = openClient(endpoint.url, ns);
  Readiness ready = probe(*connection.client);
  if (!ready.hasSchema) {
    // The first client is released before the same repository is opened again with the schema.
    // `ready` keeps its old values, so hasSystem is still false and the instance is created below.
    connection.client.reset();
    connection.client = openClient(withSchema(endpoint.url, options), ns);
  }
  if (!ready.hasSystem) createSystem(*connection.client);
}

// As prepareEmbedded; a repository the CIM layer cannot open or compile into
// (not a repository file, unreadable, a bad schema) is reported as such.
void openEmbedded(const GlobalOptions& options, const Endpoint& endpoint,
                  Connection& connection) {
  try {
    prepareEmbedded(options, endpoint, connection);
  } catch (const cim::CIMException&) {
    // Rethrown as it is, like the MOFException below, so that the last handler wraps only the
    // other kinds of cim::Exception.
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

void openConnection(const GlobalOptions& options, const Endpoint& endpoint,
                    Connection& connection) {
  connection.where = endpoint.displayUrl;
  if (endpoint.kind != Endpoint::kHttp) {
    openEmbedded(options, endpoint, connection);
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
  if (options.timeoutSeconds > 0) {
    // Rounds to the nearest millisecond: 0.0016 seconds gives 1.6 + 0.5 = 2.1, cut to 2. A timeout
    // of zero or less leaves the client's defaults.
    const long ms = static_cast<long>(options.timeoutSeconds * 1000 + 0.5);
    clientOptions.connectTimeoutMs = ms;
    clientOptions.requestTimeoutMs = ms;
  }
  connection.client = openClient(endpoint.url, cim::String(options.nameSpace), clientOptions);
}

}  // namespace policyctl
