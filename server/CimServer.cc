#include "CimServer.h"

#include <httplib.h>

#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>

#include "Credentials.h"
#include "FrontDoor.h"
#include "GetClass.h"
#include "OperationRunner.h"
#include "RequestCheck.h"
#include "RequestProcessor.h"
#include "TlsContext.h"
#include "types/Text.h"
#include "vela/cim/Exception.h"
#include "xml/CIMXMLCodec.h"

namespace vela {
namespace server {

namespace {

const char kDefaultNamespace[] = "root/cimv2";
const char kRealm[] = "Basic realm=\"vela-cimserver\"";

std::optional<std::string> headerOf(const httplib::Request& request, const char* name) {
  if (!request.has_header(name)) return std::nullopt;
  return request.get_header_value(name);
}

// Log lines hold text from requests: no control bytes, bounded length.
std::string printable(std::string s) { return cim::text::printable(std::move(s), 300); }

std::string primaryNamespace(const CimServerOptions& options) {
  return options.namespaces.empty() ? kDefaultNamespace : options.namespaces.front();
}

}  // namespace

class CimServer::Impl {
 public:
  Impl(const CimServerOptions& options, cim::EmbeddedHandle& repository);

  int start();
  void stop();

 private:
  void serve(const httplib::Request& request, httplib::Response& response);
  bool authenticated(const httplib::Request& request, httplib::Response& response);
  bool serves(const cim::String& ns) const;
  // Return the response body; set `outcome` to the line to log.
  std::string runInstanceOperation(const cim::xml::OperationRequest& call, std::string& outcome);
  std::string getClass(const ClassRequest& call, std::string& outcome);
  std::string encode(const cim::xml::OperationResponse& response);
  void log(const std::string& line) const {
    if (m_options.log) m_options.log(printable(line));
  }

  CimServerOptions m_options;
  cim::EmbeddedHandle& m_repository;
  std::optional<Credentials> m_credentials;
  cim::xml::DecodeLimits m_limits;
  TlsContext m_tls;
  std::unique_ptr<RequestProcessor> m_http;
  std::unique_ptr<FrontDoor> m_frontDoor;
};

CimServer::Impl::Impl(const CimServerOptions& options, cim::EmbeddedHandle& repository)
    : m_options(options), m_repository(repository) {
  if (options.tlsCertFile.empty() != options.tlsKeyFile.empty()) {
    throw std::runtime_error("TLS needs both a certificate file and a key file");
  }
  if (!options.credentialsFile.empty()) m_credentials = Credentials::load(options.credentialsFile);
  if (options.threads < 1) throw std::runtime_error("the thread count must be at least 1");
  m_limits.maxBytes = options.maxRequestBytes;

  if (!options.tlsCertFile.empty()) m_tls = makeTlsContext(options.tlsCertFile, options.tlsKeyFile);
  // The front door receives each request whole, within its limits, before
  // httplib parses and routes it on a serving thread.
  m_http = std::make_unique<RequestProcessor>();
  m_http->set_payload_max_length(options.maxRequestBytes);
  m_http->set_keep_alive_max_count(10000);
  m_http->set_keep_alive_timeout(options.keepAliveSeconds);
  m_http->Post("/cimom", [this](const httplib::Request& request, httplib::Response& response) {
    serve(request, response);
  });
  // CIM operations are POSTed; other HTTP methods on /cimom are told so.
  const httplib::Server::Handler postOnly = [this](const httplib::Request& request,
                                                   httplib::Response& response) {
    response.status = 405;
    response.set_header("Allow", "POST");
    log("405: " + request.method + " " + request.path);
  };
  m_http->Get("/cimom", postOnly);
  m_http->Put("/cimom", postOnly);
  m_http->Delete("/cimom", postOnly);
  m_http->Patch("/cimom", postOnly);
  m_http->Options("/cimom", postOnly);
  // Nothing below should throw; should it, the client gets a 500 and the
  // log says what.
  m_http->set_exception_handler(
      [this](const httplib::Request&, httplib::Response& response, std::exception_ptr error) {
        response.status = 500;
        try {
          std::rethrow_exception(error);
        } catch (const std::exception& e) {
          log(std::string("500: ") + e.what());
        } catch (...) {
          log("500: unknown exception");
        }
      });
  m_http->set_logger([this](const httplib::Request& request, const httplib::Response& response) {
    if (response.status == 413) log("413: request larger than the limit");
    if (response.status == 404) log("404: " + request.method + " " + request.path);
  });
}

int CimServer::Impl::start() {
  if (m_frontDoor) throw std::runtime_error("the server is already started");
  FrontDoorOptions door;
  door.address = m_options.bindAddress;
  door.port = m_options.port;
  door.threads = m_options.threads;
  door.keepAliveSeconds = m_options.keepAliveSeconds;
  door.requestSeconds = m_options.requestSeconds;
  door.maxConnections = m_options.maxConnections;
  door.framing.maxBodyBytes = m_options.maxRequestBytes;
  door.tls = m_tls.get();
  door.log = [this](const std::string& line) { log(line); };
  auto frontDoor = std::make_unique<FrontDoor>(door, *m_http);
  const int port = frontDoor->bind();
  if (port < 0) {
    throw std::runtime_error("cannot listen on " + m_options.bindAddress + ":" +
                             std::to_string(m_options.port) +
                             " (address not available, or the port is in use)");
  }
  frontDoor->start();
  m_frontDoor = std::move(frontDoor);
  return port;
}

void CimServer::Impl::stop() {
  if (m_frontDoor) m_frontDoor->stop();
}

bool CimServer::Impl::authenticated(const httplib::Request& request,
                                    httplib::Response& response) {
  if (!m_credentials) return true;
  std::string user;
  const std::optional<std::string> authorization = headerOf(request, "Authorization");
  if (authorization && m_credentials->accepts(*authorization, user)) return true;
  response.status = 401;
  response.set_header("WWW-Authenticate", kRealm);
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
    if (ns.equalsIgnoreCase(cim::String(served))) return true;
  }
  return false;
}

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

void CimServer::Impl::serve(const httplib::Request& request, httplib::Response& response) {
  if (!authenticated(request, response)) return;
  CimHeaders headers;
  headers.cimOperation = headerOf(request, "CIMOperation");
  headers.cimMethod = headerOf(request, "CIMMethod");
  headers.cimObject = headerOf(request, "CIMObject");
  headers.cimProtocolVersion = headerOf(request, "CIMProtocolVersion");
  const CheckedRequest checked = checkRequest(headers, request.body, m_limits);
  if (const Rejection* rejection = std::get_if<Rejection>(&checked)) {
    response.status = rejection->status;
    response.set_header("CIMError", rejection->cimError);
    log(std::to_string(rejection->status) + " " + rejection->cimError + ": " + rejection->detail);
    return;
  }
  std::string body;
  std::string outcome;
  if (const ClassRequest* call = std::get_if<ClassRequest>(&checked)) {
    body = getClass(*call, outcome);
  } else if (const UnservedMethod* call = std::get_if<UnservedMethod>(&checked)) {
    body = encodeNotSupported(*call);
    outcome = call->name + ": CIM_ERR_NOT_SUPPORTED (not served)";
  } else if (!m_options.associationOperations &&
             cim::xml::isAssociationOperation(
                 std::get<cim::xml::OperationRequest>(checked).op)) {
    const cim::xml::OperationRequest& call = std::get<cim::xml::OperationRequest>(checked);
    const UnservedMethod unserved{call.messageId, cim::xml::operationName(call.op), true};
    body = encodeNotSupported(unserved);
    outcome = unserved.name + ": CIM_ERR_NOT_SUPPORTED (not served)";
  } else {
    body = runInstanceOperation(std::get<cim::xml::OperationRequest>(checked), outcome);
  }
  response.status = 200;
  response.set_header("CIMOperation", "MethodResponse");
  response.set_content(body, "application/xml; charset=\"utf-8\"");
  log(outcome);
}

std::string CimServer::Impl::runInstanceOperation(const cim::xml::OperationRequest& call,
                                                  std::string& outcome) {
  cim::xml::OperationResponse result;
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
  outcome = "GetClass " + call.nameSpace.toStdString() + " " +
            call.className.toString().toStdString();
  if (!serves(call.nameSpace)) {
    outcome += ": CIM_ERR_INVALID_NAMESPACE";
    return encodeClassError(call, cim::CIM_ERR_INVALID_NAMESPACE,
                            "namespace \"" + call.nameSpace.toStdString() + "\" is not served");
  }
  try {
    const cim::CIMClassArray classes = m_repository.getClasses(call.nameSpace);
    const cim::CIMClass* found = findClass(classes, call.className);
    if (found == nullptr) {
      outcome += ": CIM_ERR_NOT_FOUND";
      return encodeClassError(call, cim::CIM_ERR_NOT_FOUND,
                              "class " + call.className.toString().toStdString() +
                                  " is not declared in " + call.nameSpace.toStdString());
    }
    outcome += ": OK";
    return encodeClassResponse(call, *found, classes);
  } catch (const std::exception& e) {
    outcome += ": CIM_ERR_FAILED";
    return encodeClassError(call, cim::CIM_ERR_FAILED, e.what());
  }
}

CimServer::CimServer(const CimServerOptions& options)
    : CimServer(options, cim::EmbeddedHandle::open(cim::String(options.repositoryUrl),
                                                   cim::String(primaryNamespace(options)))) {}

CimServer::CimServer(const CimServerOptions& options,
                     std::shared_ptr<cim::EmbeddedHandle> repository)
    : m_repository(std::move(repository)) {
  std::vector<std::string> targets = options.namespaces;
  if (targets.empty()) targets.push_back(kDefaultNamespace);
  for (const std::string& file : options.mofFiles) {
    for (const std::string& ns : targets) m_repository->loadMOF(cim::String(ns), cim::String(file));
  }
  m_impl = std::make_unique<Impl>(options, *m_repository);
}

CimServer::~CimServer() { stop(); }

int CimServer::start() { return m_impl->start(); }

void CimServer::stop() { m_impl->stop(); }

}  // namespace server
}  // namespace vela
