/*
 * Answers CIM-XML requests that arrive over HTTP from an embedded repository. Construction loads
 * the MOF files and checks the options; start() then creates the HTTP service, whose handler is
 * route(). route() filters by method and path, serve() authenticates and checks the request, and
 * the call goes on to getClass, runInstanceOperation or a not-supported answer. Problems found
 * before a call is accepted become HTTP statuses, while failures of the call itself travel as CIM
 * errors inside a 200 response.
 */
#include "CimServer.h"

#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>

#include "Credentials.h"
#include "GetClass.h"
#include "OperationRunner.h"
#include "RequestCheck.h"
#include "HttpService.h"
#include "TlsCredentials.h"
#include "types/Text.h"
#include "vela/cim/Exception.h"
#include "xml/CIMXMLCodec.h"

namespace vela {
namespace server {

namespace {

const char kDefaultNamespace[] = "root/cimv2";
const char kRealm[] = "Basic realm=\"vela-cimserver\"";

// The methods HTTP defines: others (M-POST among them) are 501.
bool isHttpMethod(const std::string& method) {
  for (const char* known :
       {"GET", "HEAD", "POST", "PUT", "DELETE", "CONNECT", "OPTIONS", "TRACE", "PATCH"}) {
    if (method == known) return true;
  }
  return false;
}

// Log lines hold text from requests: no control bytes, bounded length.
std::string printable(std::string s) { return cim::text::printable(std::move(s), 300); }

// The namespace the repository is opened with: the first one listed, or the default when the list
// is empty and every namespace is served.
std::string primaryNamespace(const CimServerOptions& options) {
  return options.namespaces.empty() ? kDefaultNamespace : options.namespaces.front();
}

}  // namespace

// Holds what the request handlers share. The repository is only referenced: CimServer declares
// m_repository before m_impl, so the Impl is destroyed first and the reference stays valid for its
// whole life.
class CimServer::Impl {
 public:
  Impl(const CimServerOptions& options, cim::EmbeddedHandle& repository);

  int start();
  void stop();
  void serveConnection(int fd);
  void runOnce();

 private:
  void route(const HttpRequest& request, HttpResponse& response);
  void serve(const HttpRequest& request, HttpResponse& response);
  bool authenticated(const HttpRequest& request, HttpResponse& response);
  bool serves(const cim::String& ns) const;
  // Return the response body; set `outcome` to the line to log.
  std::string runInstanceOperation(const cim::xml::OperationRequest& call, std::string& outcome);
  std::string getClass(const ClassRequest& call, std::string& outcome);
  std::string encode(const cim::xml::OperationResponse& response);
  void log(const std::string& line) const {
    // Every line passes through printable() here, so callers may put request text into a line as
    // it came. Without a log function the line is dropped.
    if (m_options.log) m_options.log(printable(line));
  }

  CimServerOptions m_options;
  cim::EmbeddedHandle& m_repository;
  // Empty when no credentials file was given; authenticated() then lets every request pass.
  std::optional<Credentials> m_credentials;
  cim::xml::DecodeLimits m_limits;
  // Stays default-constructed without TLS files; start() copies its two PEM texts into the
  // service's options either way.
  TlsCredentials m_tls;
  // Null until start() has succeeded, and kept after stop(). serveConnection() and runOnce() use
  // it without a check, so they need a started server.
  std::unique_ptr<HttpService> m_http;
};

CimServer::Impl::Impl(const CimServerOptions& options, cim::EmbeddedHandle& repository)
    : m_options(options), m_repository(repository) {
  // The two tests differ when exactly one file is named. Both empty means plain HTTP, both given
  // means HTTPS.
  if (options.tlsCertFile.empty() != options.tlsKeyFile.empty()) {
    throw std::runtime_error("TLS needs both a certificate file and a key file");
  }
  if (!options.credentialsFile.empty()) m_credentials = Credentials::load(options.credentialsFile);
  if (options.threads < 1) throw std::runtime_error("the thread count must be at least 1");
  // The same number also limits the HTTP body in start(), so the XML decoder and the HTTP service
  // agree on the largest request.
  m_limits.maxBytes = options.maxRequestBytes;

  if (!options.tlsCertFile.empty()) {
    m_tls = loadTlsCredentials(options.tlsCertFile, options.tlsKeyFile);
  }
}

void CimServer::Impl::route(const HttpRequest& request, HttpResponse& response) {
  // The order of the tests decides the status. M-POST gets 501 on any path, GET on another path
  // gets 404, and GET on /cimom gets 405 with the allowed method named.
  if (!isHttpMethod(request.method())) {
    response.status = 501;
    log("501: a method that is not HTTP's");
  } else if (request.path() != "/cimom") {
    response.status = 404;
    log("404: " + request.method() + " " + request.path());
  } else if (request.method() != "POST") {
    // CIM operations are POSTed; other HTTP methods on /cimom are told so.
    response.status = 405;
    response.headers.emplace_back("Allow", "POST");
    log("405: " + request.method() + " " + request.path());
  } else {
    serve(request, response);
  }
}

int CimServer::Impl::start() {
  // stop() leaves m_http set, so a server that was stopped cannot be started again either; it
  // takes a new CimServer.
  if (m_http) throw std::runtime_error("the server is already started");
  HttpServiceOptions http;
  http.address = m_options.bindAddress;
  http.port = m_options.port;
  http.threads = m_options.threads;
  http.keepAliveSeconds = m_options.keepAliveSeconds;
  http.requestSeconds = m_options.requestSeconds;
  http.maxConnections = m_options.maxConnections;
  http.maxBodyBytes = m_options.maxRequestBytes;
  http.tlsCertificatePem = m_tls.certificatePem;
  http.tlsKeyPem = m_tls.keyPem;
  http.callerDriven = m_options.callerDriven;
  http.log = [this](const std::string& line) { log(line); };
  // Held in a local until it listens: if start() fails below, m_http stays null and start() may be
  // called again. Both callbacks capture `this`, so the service must not outlive the Impl.
  auto service = std::make_unique<HttpService>(
      http,
      [this](const HttpRequest& request, HttpResponse& response) { route(request, response); });
  const int port = service->start();
  if (port < 0) {
    throw std::runtime_error("cannot listen on " + m_options.bindAddress + ":" +
                             std::to_string(m_options.port) +
                             " (address not available, or the port is in use)");
  }
  m_http = std::move(service);
  return port;
}

void CimServer::Impl::stop() {
  // Does nothing before a successful start(), which lets the destructor of CimServer call it in
  // any state.
  if (m_http) m_http->stop();
}

void CimServer::Impl::serveConnection(int fd) { m_http->serve(fd); }

void CimServer::Impl::runOnce() { m_http->runOnce(); }

// Returns true when the request may go on. Otherwise the response is already a complete 401 and
// the caller only has to return.
bool CimServer::Impl::authenticated(const HttpRequest& request, HttpResponse& response) {
  if (!m_credentials) return true;
  std::string user;
  const std::optional<std::string> authorization = request.header("Authorization");
  // accepts() sets `user` even when it refuses, and the choice of log line below relies on that.
  if (authorization && m_credentials->accepts(*authorization, user)) return true;
  response.status = 401;
  response.headers.emplace_back("WWW-Authenticate", kRealm);
  // An empty name covers a missing header as well as one from which no name could be read.
  if (user.empty()) {
    log("401: no credentials given");
  } else if (m_credentials->lists(user)) {
    log("401: credentials of user \"" + user + "\" refused");
  } else {
    log("401: credentials of a user not listed refused");
  }
  return false;
}

bool CimServer::Impl::serves(const cim::String& ns) const {
  if (m_options.namespaces.empty()) return true;
  for (const std::string& served : m_options.namespaces) {
    // Namespace names are compared without regard to case, so a request for ROOT/CIMV2 matches a
    // listed root/cimv2.
    if (ns.equalsIgnoreCase(cim::String(served))) return true;
  }
  return false;
}

// Turns a result into XML. If that throws, the client still gets an answer: a CIM_ERR_FAILED
// response with the same operation and message id, by which it can match the reply to its call. An
// exception from encoding this second response is passed on.
std::string CimServer::Impl::encode(const cim::xml::OperationResponse& response) {
  try {
    return cim::xml::encodeResponse(response);
  } catch (const std::exception& e) {
    cim::xml::OperationResponse failure;
    failure.op = response.op;
    failure.messageId = response.messageId;
    failure.isError = true;
    failure.errorCode = cim::CIM_ERR_FAILED;
    failure.errorDescription = cim::String(std::string("the result cannot be sent: ") + e.what());
    return cim::xml::encodeResponse(failure);
  }
}

void CimServer::Impl::serve(const HttpRequest& request, HttpResponse& response) {
  // Comes before any look at the headers or the body, so a client without valid credentials learns
  // nothing about how its request would be judged.
  if (!authenticated(request, response)) return;
  CimHeaders headers;
  headers.cimOperation = request.header("CIMOperation");
  headers.cimMethod = request.header("CIMMethod");
  headers.cimObject = request.header("CIMObject");
  headers.cimProtocolVersion = request.header("CIMProtocolVersion");
  const CheckedRequest checked = checkRequest(headers, request.body(), m_limits);
  // checkRequest returns one of several alternatives. A Rejection is the one answered with an HTTP
  // error status and a CIMError header instead of a CIM response body.
  if (const Rejection* rejection = std::get_if<Rejection>(&checked)) {
    response.status = rejection->status;
    response.headers.emplace_back("CIMError", rejection->cimError);
    log(std::to_string(rejection->status) + " " + rejection->cimError + ": " + rejection->detail);
    return;
  }
  std::string body;
  std::string outcome;
  if (const ClassRequest* call = std::get_if<ClassRequest>(&checked)) {
    body = getClass(*call, outcome);
  } else if (const UnservedMethod* unserved = std::get_if<UnservedMethod>(&checked)) {
    body = cim::xml::encodeNotSupported(unserved->call);
    outcome = unserved->call.method + ": CIM_ERR_NOT_SUPPORTED (not served)";
  } else if (!m_options.associationOperations &&
             cim::xml::isAssociationOperation(std::get<cim::xml::OperationRequest>(checked).op)) {
    // std::get throws if the variant holds something else, so each other alternative needs its own
    // branch above this one. A new alternative in CheckedRequest must be handled before this
    // point.
    const cim::xml::OperationRequest& call = std::get<cim::xml::OperationRequest>(checked);
    cim::xml::CallHead head;
    // Rebuilds the head of the call from the decoded operation, so that a switched-off association
    // operation is answered by the same encoder as a method the server does not know.
    head.messageId = call.messageId;
    head.method = cim::xml::operationName(call.op);
    body = cim::xml::encodeNotSupported(head);
    outcome = head.method + ": CIM_ERR_NOT_SUPPORTED (not served)";
  } else {
    body = runInstanceOperation(std::get<cim::xml::OperationRequest>(checked), outcome);
  }
  // CIM errors get 200 too: at HTTP level the exchange succeeded, and the client finds the error
  // code in the body.
  response.status = 200;
  response.headers.emplace_back("CIMOperation", "MethodResponse");
  response.headers.emplace_back("Content-Type", "application/xml; charset=\"utf-8\"");
  response.body = std::move(body);
  log(outcome);
}

// Also runs the association operations when they are switched on; serve() has turned them away
// otherwise.
std::string CimServer::Impl::runInstanceOperation(const cim::xml::OperationRequest& call,
                                                  std::string& outcome) {
  cim::xml::OperationResponse result;
  // The namespace is tested before the repository is called, so an unlisted one is refused even if
  // the repository holds it.
  if (serves(call.nameSpace)) {
    result = runOperation(m_repository, call);
  } else {
    result.op = call.op;
    result.messageId = call.messageId;
    result.isError = true;
    result.errorCode = cim::CIM_ERR_INVALID_NAMESPACE;
    result.errorDescription = cim::String("namespace \"") + call.nameSpace + "\" is not served";
  }
  outcome = std::string(cim::xml::operationName(call.op)) + " " + call.nameSpace.toStdString() +
            ": " + (result.isError ? cim::CIMException::getCodeName(result.errorCode) : "OK");
  return encode(result);
}

std::string CimServer::Impl::getClass(const ClassRequest& call, std::string& outcome) {
  // The line starts with the operation and its target; each way out below adds its result code to
  // it.
  outcome =
      "GetClass " + call.nameSpace.toStdString() + " " + call.className.toString().toStdString();
  if (!serves(call.nameSpace)) {
    outcome += ": CIM_ERR_INVALID_NAMESPACE";
    return cim::xml::encodeGetClassError(
        call.messageId, cim::CIM_ERR_INVALID_NAMESPACE,
        "namespace \"" + call.nameSpace.toStdString() + "\" is not served");
  }
  try {
    // Fetches all classes of the namespace, not just the one asked for, because lineage() works on
    // the whole array to build the answer.
    const cim::CIMClassArray classes = m_repository.getClasses(call.nameSpace);
    const cim::CIMClass* found = findClass(classes, call.className);
    if (found == nullptr) {
      outcome += ": CIM_ERR_NOT_FOUND";
      return cim::xml::encodeGetClassError(call.messageId, cim::CIM_ERR_NOT_FOUND,
                                           "class " + call.className.toString().toStdString() +
                                               " is not declared in " +
                                               call.nameSpace.toStdString());
    }
    outcome += ": OK";
    // The try block covers the encoding as well, so a class that cannot be encoded gives the
    // client a CIM error instead of an exception that leaves the handler.
    return cim::xml::encodeGetClassResponse(call.messageId, lineage(classes, *found));
  } catch (const std::exception& e) {
    outcome += ": CIM_ERR_FAILED";
    return cim::xml::encodeGetClassError(call.messageId, cim::CIM_ERR_FAILED, e.what());
  }
}

// Only opens the repository; the constructor it delegates to does the remaining work, so both ways
// of construction load MOF files and check options alike.
CimServer::CimServer(const CimServerOptions& options)
    : CimServer(options, cim::EmbeddedHandle::open(cim::String(options.repositoryUrl),
                                                   cim::String(primaryNamespace(options)))) {}

CimServer::CimServer(const CimServerOptions& options,
                     std::shared_ptr<cim::EmbeddedHandle> repository)
    : m_repository(std::move(repository)) {
  std::vector<std::string> targets = options.namespaces;
  // With no namespace listed every one is served, but the files still need a definite target, so
  // they go into the default alone.
  if (targets.empty()) targets.push_back(kDefaultNamespace);
  // Two files and two namespaces make four loads: the first file goes into both namespaces before
  // the second file is read, which keeps the order of the files within each namespace.
  for (const std::string& file : options.mofFiles) {
    for (const std::string& ns : targets) m_repository->loadMOF(cim::String(ns), cim::String(file));
  }
  // Made after the loads, so a wrong option that Impl checks, such as a thread count of 0, is
  // reported only once the MOF files are in the repository.
  m_impl = std::make_unique<Impl>(options, *m_repository);
}

// Stops the service while m_impl and m_repository still exist, because its handlers use both.
CimServer::~CimServer() { stop(); }

int CimServer::start() { return m_impl->start(); }

void CimServer::stop() { m_impl->stop(); }

void CimServer::serveConnection(int fd) { m_impl->serveConnection(fd); }

void CimServer::runOnce() { m_impl->runOnce(); }

}  // namespace server
}  // namespace vela
