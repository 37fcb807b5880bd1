/*
 * Carries out client operations as CIM-XML messages over HTTP. An operation gets a request from
 * newRequest, fills in its arguments and passes it to call(), which adds optional tracing around
 * exchange(); that posts the request, decodes the reply and turns an error reply into an
 * exception. Results reach the caller's handler only after the whole reply has been decoded and
 * accepted, so a failed request delivers nothing. The transport, the reply limits and the message
 * counter are shared by the requests of one handle.
 */
#include "client/HttpHandle.h"

#include <chrono>

#include "vela/cim/Exception.h"
#include "vela/cim/NameSpace.h"

namespace cim {
namespace http {

namespace {

// The flag keeps null apart from an empty list: in CIM operations, null puts no limit on the
// properties returned, while an empty list asks for none.
void setPropertyList(xml::OperationRequest& request, const StringArray* propertyList) {
  request.hasPropertyList = propertyList != nullptr;
  if (propertyList != nullptr) request.propertyList = *propertyList;
}

// Wording for the trace only; the exception itself goes on to the caller. A kind without a case of
// its own reads "unusable reply", the same words call() uses for a reply that does not parse.
const char* transportOutcome(TransportException::Kind kind) {
  switch (kind) {
    case TransportException::TIMEOUT:
      return "timed out";
    case TransportException::CONNECTION:
      return "connection failed";
    case TransportException::TLS:
      return "TLS failed";
    case TransportException::AUTHENTICATION:
      return "authentication refused";
    case TransportException::FORBIDDEN:
      return "forbidden";
    default:
      return "unusable reply";
  }
}

// Fills in the filters of the association operations and returns the same request, so that the
// call can be nested inside setObjectFlags.
xml::OperationRequest& traversal(xml::OperationRequest& request, const CIMObjectPath& path,
                                 const CIMName& assocClass, const CIMName& resultClass,
                                 const String& role, const String& resultRole) {
  request.path = path;
  request.assocClass = assocClass;
  request.resultClass = resultClass;
  request.role = role;
  request.resultRole = resultRole;
  return request;
}

// Sets only the options that Associators and References share. They have no local-only or deep
// flag; the operations that do set those themselves.
void setObjectFlags(xml::OperationRequest& request, EIncludeQualifiersFlag includeQualifiers,
                    EIncludeClassOriginFlag includeClassOrigin, const StringArray* propertyList) {
  request.includeQualifiers = includeQualifiers == E_INCLUDE_QUALIFIERS;
  request.includeClassOrigin = includeClassOrigin == E_INCLUDE_CLASS_ORIGIN;
  setPropertyList(request, propertyList);
}

// Hands the decoded results over to `result`, which may keep them without a
// copy.
template <class T>
void deliver(Array<T>&& decoded, ResultHandlerIFC<T>& result) {
  // Items are moved out in reply order, so the array's elements must not be read afterwards. If
  // the handler throws, the remaining items are not delivered.
  for (T& item : decoded) result.handle(std::move(item));
}

}  // namespace

// The URL is parsed before the handle is constructed, so one that parseUrl refuses never gets as
// far as a transport.
std::shared_ptr<CIMClientHandle> makeHttpHandle(const String& url, const ClientOptions& options) {
  return std::make_shared<HttpHandle>(parseUrl(url.toStdString()), options);
}

HttpHandle::HttpHandle(const Url& url, const ClientOptions& options)
    : m_transport(url, options), m_trace(options.trace) {
  // Given to decodeResponse with each reply; the other limits keep their defaults.
  m_limits.maxBytes = options.maxResponseBytes;
}

xml::OperationRequest HttpHandle::newRequest(xml::Operation op, const String& ns) {
  xml::OperationRequest request;
  request.op = op;
  // The counter moves on with each request, even one that later fails, so that exchange() can tell
  // the reply to this message from the reply to an earlier one.
  request.messageId = std::to_string(m_nextMessageId++);
  // The CIMObject header and the body's LOCALNAMESPACEPATH must name the
  // namespace alike; the body writes only its segments.
  request.nameSpace = canonicalNameSpace(ns);
  return request;
}

// Without a trace callback this is just exchange(). With one, the callback gets the outcome both
// on success and for the three exception types caught below, which are then rethrown unchanged;
// other exceptions pass through untraced.
xml::OperationResponse HttpHandle::call(const xml::OperationRequest& request) {
  if (!m_trace) {
    int ignored = 0;
    return exchange(request, ignored);
  }
  RequestTrace trace;
  trace.operation = xml::operationName(request.op);
  // The target reads as server, namespace and object. The object is the path if the request has
  // one, as in getInstance; for create and modify, which set only the instance, it is the
  // instance's class name; otherwise, as for the enumerations, it is `className`.
  trace.target = m_transport.where() + " " + request.nameSpace.toStdString() + " " +
                 (request.path ? request.path.toString().toStdString()
                  : request.op == xml::Operation::CreateInstance ||
                          request.op == xml::Operation::ModifyInstance
                      ? request.instance.getClassName().toStdString()
                      : request.className.toString().toStdString());
  // The steady clock does not jump when the system time is changed. The cast cuts to whole
  // milliseconds, so 2.9 ms is traced as 2.
  const auto start = std::chrono::steady_clock::now();
  const auto finish = [&](const std::string& outcome) {
    trace.elapsedMs = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now() - start)
                                            .count());
    trace.outcome = outcome;
    m_trace(trace);
  };
  try {
    // The status is passed by reference so that it survives an exception: when a CIM error or a
    // parse failure follows a 200 reply, the trace already holds 200.
    xml::OperationResponse response = exchange(request, trace.httpStatus);
    finish("OK");
    return response;
  } catch (const CIMException& e) {
    finish(CIMException::getCodeName(e.getErrNo()));
    throw;
  } catch (const TransportException& e) {
    // post() threw before exchange() could set the status, so it is taken from the exception.
    trace.httpStatus = e.getHttpStatus();
    finish(transportOutcome(e.getKind()));
    throw;
  } catch (const CIMXMLParseException&) {
    // Covers both a reply that cannot be decoded and one that carries the wrong message ID.
    finish("unusable reply");
    throw;
  }
}

xml::OperationResponse HttpHandle::exchange(const xml::OperationRequest& request, int& httpStatus) {
  const std::string method = xml::operationName(request.op);
  const std::string& reply =
      m_transport.post(method, request.nameSpace.toStdString(), xml::encodeRequest(request));
  // post() returns only the body of a 200 reply.
  httpStatus = 200;
  xml::OperationResponse response;
  try {
    response = xml::decodeResponse(request.op, reply, request.nameSpace, m_limits);
  } catch (const CIMXMLParseException& e) {
    // Adds the operation and the server to the decoder's message. The type stays the same, so the
    // handler in call() still matches.
    throw CIMXMLParseException(method + " at " + m_transport.where() + ": " + e.what());
  }
  // Checked before isError, so that an error belonging to another message is not reported as the
  // outcome of this one.
  if (response.messageId != request.messageId) {
    throw CIMXMLParseException(method + " at " + m_transport.where() + ": the reply to message " +
                               request.messageId + " carries message ID " + response.messageId);
  }
  // A CIM error arrives inside a 200 reply, so the HTTP status alone does not show that the
  // operation succeeded.
  if (response.isError) throw CIMException(response.errorCode, response.errorDescription);
  return response;
}

CIMObjectPath HttpHandle::createInstance(const String& ns, const CIMInstance& instance) {
  xml::OperationRequest request = newRequest(xml::Operation::CreateInstance, ns);
  request.instance = instance;
  return call(request).path;
}

CIMInstance HttpHandle::getInstance(const String& ns, const CIMObjectPath& path,
                                    ELocalOnlyFlag localOnly,
                                    EIncludeQualifiersFlag includeQualifiers,
                                    EIncludeClassOriginFlag includeClassOrigin,
                                    const StringArray* propertyList) {
  xml::OperationRequest request = newRequest(xml::Operation::GetInstance, ns);
  request.path = path;
  request.localOnly = localOnly == E_LOCAL_ONLY;
  request.includeQualifiers = includeQualifiers == E_INCLUDE_QUALIFIERS;
  request.includeClassOrigin = includeClassOrigin == E_INCLUDE_CLASS_ORIGIN;
  setPropertyList(request, propertyList);
  CIMInstance instance = call(request).instance;
  // The instance gets the path it was asked for, with `ns` filled in if the path names no
  // namespace, so the caller can see where it came from. The change is made on a copy; the
  // caller's path stays as it was.
  CIMObjectPath remembered = path;
  if (remembered.getNameSpace().empty()) remembered.setNameSpace(ns);
  instance.setPath(std::move(remembered));
  return instance;
}

void HttpHandle::modifyInstance(const String& ns, const CIMInstance& instance,
                                EIncludeQualifiersFlag includeQualifiers,
                                const StringArray* propertyList) {
  xml::OperationRequest request = newRequest(xml::Operation::ModifyInstance, ns);
  request.instance = instance;
  request.includeQualifiers = includeQualifiers == E_INCLUDE_QUALIFIERS;
  setPropertyList(request, propertyList);
  // The response is dropped: success is simply the absence of an exception.
  call(request);
}

void HttpHandle::deleteInstance(const String& ns, const CIMObjectPath& path) {
  xml::OperationRequest request = newRequest(xml::Operation::DeleteInstance, ns);
  request.path = path;
  call(request);
}

void HttpHandle::enumInstanceNames(const String& ns, const CIMName& className,
                                   CIMObjectPathResultHandlerIFC& result) {
  xml::OperationRequest request = newRequest(xml::Operation::EnumerateInstanceNames, ns);
  request.className = className;
  // The response is a temporary, so its paths can be moved from without std::move. It lives until
  // the end of the statement, which covers all the handler calls.
  deliver(call(request).paths, result);
}

void HttpHandle::enumInstances(const String& ns, const CIMName& className,
                               CIMInstanceResultHandlerIFC& result, EDeepFlag deep,
                               ELocalOnlyFlag localOnly, EIncludeQualifiersFlag includeQualifiers,
                               EIncludeClassOriginFlag includeClassOrigin,
                               const StringArray* propertyList) {
  xml::OperationRequest request = newRequest(xml::Operation::EnumerateInstances, ns);
  request.className = className;
  // Comparing with the named enumerator turns each flag into the request's boolean without relying
  // on the enumerators' numeric values.
  request.deepInheritance = deep == E_DEEP;
  request.localOnly = localOnly == E_LOCAL_ONLY;
  request.includeQualifiers = includeQualifiers == E_INCLUDE_QUALIFIERS;
  request.includeClassOrigin = includeClassOrigin == E_INCLUDE_CLASS_ORIGIN;
  setPropertyList(request, propertyList);
  deliver(call(request).instances, result);
}

void HttpHandle::deliverObjects(const xml::OperationRequest& request,
                                CIMInstanceResultHandlerIFC& result) {
  xml::OperationResponse response = call(request);
  // In CIM, these operations return classes when the source is a class rather than an instance.
  // The handler takes only instances, so such a reply is refused before anything is delivered. The
  // list is not empty here, so classes[0] exists.
  if (!response.classes.empty()) {
    throw CIMXMLParseException(std::string(xml::operationName(request.op)) + " at " +
                               m_transport.where() + ": the reply holds classes (" +
                               response.classes[0].getName().toString().toStdString() +
                               "), not instances");
  }
  deliver(std::move(response.instances), result);
}

void HttpHandle::associators(const String& ns, const CIMObjectPath& path,
                             CIMInstanceResultHandlerIFC& result, const CIMName& assocClass,
                             const CIMName& resultClass, const String& role,
                             const String& resultRole, EIncludeQualifiersFlag includeQualifiers,
                             EIncludeClassOriginFlag includeClassOrigin,
                             const StringArray* propertyList) {
  xml::OperationRequest request = newRequest(xml::Operation::Associators, ns);
  setObjectFlags(traversal(request, path, assocClass, resultClass, role, resultRole),
                 includeQualifiers, includeClassOrigin, propertyList);
  deliverObjects(request, result);
}

void HttpHandle::associatorNames(const String& ns, const CIMObjectPath& path,
                                 CIMObjectPathResultHandlerIFC& result, const CIMName& assocClass,
                                 const CIMName& resultClass, const String& role,
                                 const String& resultRole) {
  xml::OperationRequest request = newRequest(xml::Operation::AssociatorNames, ns);
  // No setObjectFlags here: the reply holds only paths, to which those options do not apply.
  traversal(request, path, assocClass, resultClass, role, resultRole);
  deliver(call(request).paths, result);
}

void HttpHandle::references(const String& ns, const CIMObjectPath& path,
                            CIMInstanceResultHandlerIFC& result, const CIMName& resultClass,
                            const String& role, EIncludeQualifiersFlag includeQualifiers,
                            EIncludeClassOriginFlag includeClassOrigin,
                            const StringArray* propertyList) {
  xml::OperationRequest request = newRequest(xml::Operation::References, ns);
  // References has no association class filter and no result role, so both are left empty;
  // `resultClass` selects the class of the association itself.
  setObjectFlags(traversal(request, path, CIMName(), resultClass, role, String()),
                 includeQualifiers, includeClassOrigin, propertyList);
  deliverObjects(request, result);
}

void HttpHandle::referenceNames(const String& ns, const CIMObjectPath& path,
                                CIMObjectPathResultHandlerIFC& result, const CIMName& resultClass,
                                const String& role) {
  xml::OperationRequest request = newRequest(xml::Operation::ReferenceNames, ns);
  // The same two filters stay empty as in references(), and the reply brings paths instead of
  // instances, so it needs no check for classes.
  traversal(request, path, CIMName(), resultClass, role, String());
  deliver(call(request).paths, result);
}

}  // namespace http
}  // namespace cim
