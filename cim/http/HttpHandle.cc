/*
 * Turns the calls of a CIM client handle into request and reply exchanges over one HttpTransport.
 * Each operation takes a numbered request from newRequest, fills in the fields it uses, and passes
 * it to call, which encodes it, posts it, decodes the reply and throws on failure. What remains of
 * the reply is returned or fed to the caller's result handler once the whole of it has been
 * decoded. The operations of one handle share its transport and its message counter.
 */
#include "http/HttpHandle.h"

#include "vela/cim/Exception.h"

namespace cim {
namespace http {

namespace {

// Keeps a null list apart from an empty one: null leaves hasPropertyList false, while a list of
// zero names sets it to true with nothing in propertyList. Collapsing the two would lose the
// difference between no filter given and a filter that names no property.
void setPropertyList(xml::OperationRequest& request, const StringArray* propertyList) {
  request.hasPropertyList = propertyList != nullptr;
  if (propertyList != nullptr) request.propertyList = *propertyList;
}

// Returns the same request it was given, so that associators and references can nest this call
// inside setObjectFlags. The two class names share a type, as do the two roles, so swapped
// arguments would still compile.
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

// Sets neither localOnly nor deepInheritance, which keep the request's defaults for the
// association operations that come through here.
void setObjectFlags(xml::OperationRequest& request, EIncludeQualifiersFlag includeQualifiers,
                    EIncludeClassOriginFlag includeClassOrigin, const StringArray* propertyList) {
  request.includeQualifiers = includeQualifiers == E_INCLUDE_QUALIFIERS;
  request.includeClassOrigin = includeClassOrigin == E_INCLUDE_CLASS_ORIGIN;
  setPropertyList(request, propertyList);
}

}  // namespace

// A malformed URL fails here in parseUrl, before any handle exists.
std::shared_ptr<CIMClientHandle> makeHttpHandle(const String& url, const ClientOptions& options) {
  return std::make_shared<HttpHandle>(parseUrl(url.toStdString()), options);
}

HttpHandle::HttpHandle(const Url& url, const ClientOptions& options)
    : m_transport(url, options) {
  // The same byte limit applies twice: the transport stops a body that grows past it, and the
  // decoder receives it through m_limits.
  m_limits.maxBytes = options.maxResponseBytes;
}

// Uses up one message ID per request: with the counter at 7 the request carries "7" and the next
// one "8". call compares this ID with the one in the reply, so requests should start here.
xml::OperationRequest HttpHandle::newRequest(xml::Operation op, const String& ns) {
  xml::OperationRequest request;
  request.op = op;
  request.messageId = std::to_string(m_nextMessageId++);
  request.nameSpace = ns;
  return request;
}

// Transport failures, and a CIM error reported in the HTTP headers, leave post as exceptions and
// pass through unchanged. A normal return means that the reply decoded, answers this message ID
// and holds no CIM error.
xml::OperationResponse HttpHandle::call(const xml::OperationRequest& request) {
  const std::string method = xml::operationName(request.op);
  // post returns a reference to a buffer that its next call reuses, so the text is copied into a
  // string of its own.
  const std::string reply =
      m_transport.post(method, request.nameSpace.toStdString(), xml::encodeRequest(request));
  xml::OperationResponse response;
  try {
    response = xml::decodeResponse(request.op, reply, request.nameSpace, m_limits);
  } catch (const CIMXMLParseException& e) {
    // The decoder's message lacks the server's address, so it is rethrown with the operation and
    // the redacted URL in front.
    throw CIMXMLParseException(method + " at " + m_transport.where() + ": " + e.what());
  }
  // Checked before isError, so that an error belonging to another message is not reported as the
  // outcome of this one.
  if (response.messageId != request.messageId) {
    throw CIMXMLParseException(method + " at " + m_transport.where() + ": the reply to message " +
                               request.messageId + " carries message ID " + response.messageId);
  }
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
  // The instance is given the path it was asked for, whatever path the reply may have set. An
  // empty namespace in that path is filled from ns, so the result can be used later without
  // knowing which namespace it was read from; a namespace already there is kept.
  CIMInstance instance = call(request).instance;
  CIMObjectPath remembered = path;
  if (remembered.getNameSpace().empty()) remembered.setNameSpace(ns);
  instance.setPath(remembered);
  return instance;
}

void HttpHandle::modifyInstance(const String& ns, const CIMInstance& instance,
                                EIncludeQualifiersFlag includeQualifiers,
                                const StringArray* propertyList) {
  xml::OperationRequest request = newRequest(xml::Operation::ModifyInstance, ns);
  request.instance = instance;
  request.includeQualifiers = includeQualifiers == E_INCLUDE_QUALIFIERS;
  setPropertyList(request, propertyList);
  // The response is dropped, but call still throws if the server reports an error.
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
  // The range binds to a data member of the temporary response, which keeps the whole response
  // alive for the loop. Going through a function that returns a reference would not extend its
  // life this way before C++23.
  for (const CIMObjectPath& path : call(request).paths) result.handle(path);
}

void HttpHandle::enumInstances(const String& ns, const CIMName& className,
                               CIMInstanceResultHandlerIFC& result, EDeepFlag deep,
                               ELocalOnlyFlag localOnly,
                               EIncludeQualifiersFlag includeQualifiers,
                               EIncludeClassOriginFlag includeClassOrigin,
                               const StringArray* propertyList) {
  xml::OperationRequest request = newRequest(xml::Operation::EnumerateInstances, ns);
  request.className = className;
  request.deepInheritance = deep == E_DEEP;
  request.localOnly = localOnly == E_LOCAL_ONLY;
  request.includeQualifiers = includeQualifiers == E_INCLUDE_QUALIFIERS;
  request.includeClassOrigin = includeClassOrigin == E_INCLUDE_CLASS_ORIGIN;
  setPropertyList(request, propertyList);
  // call finishes before the first handle, so a failed request delivers nothing rather than part
  // of a result.
  for (const CIMInstance& instance : call(request).instances) result.handle(instance);
}

// Shared by associators and references, whose replies can hold classes as well as instances. The
// handler takes only instances, so a reply with even one class is refused before anything is
// delivered, and the message names the first class.
void HttpHandle::deliverObjects(const xml::OperationRequest& request,
                                CIMInstanceResultHandlerIFC& result) {
  const xml::OperationResponse response = call(request);
  if (!response.classes.empty()) {
    throw CIMXMLParseException(std::string(xml::operationName(request.op)) + " at " +
                               m_transport.where() + ": the reply holds classes (" +
                               response.classes[0].getName().toString().toStdString() +
                               "), not instances");
  }
  for (const CIMInstance& instance : response.instances) result.handle(instance);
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
  traversal(request, path, assocClass, resultClass, role, resultRole);
  for (const CIMObjectPath& found : call(request).paths) result.handle(found);
}

void HttpHandle::references(const String& ns, const CIMObjectPath& path,
                            CIMInstanceResultHandlerIFC& result, const CIMName& resultClass,
                            const String& role, EIncludeQualifiersFlag includeQualifiers,
                            EIncludeClassOriginFlag includeClassOrigin,
                            const StringArray* propertyList) {
  xml::OperationRequest request = newRequest(xml::Operation::References, ns);
  // This operation has no association class or result role to filter on, so both stay empty. The
  // caller's resultClass must go in the second class position, not the first.
  setObjectFlags(traversal(request, path, CIMName(), resultClass, role, String()),
                 includeQualifiers, includeClassOrigin, propertyList);
  deliverObjects(request, result);
}

void HttpHandle::referenceNames(const String& ns, const CIMObjectPath& path,
                                CIMObjectPathResultHandlerIFC& result, const CIMName& resultClass,
                                const String& role) {
  xml::OperationRequest request = newRequest(xml::Operation::ReferenceNames, ns);
  traversal(request, path, CIMName(), resultClass, role, String());
  for (const CIMObjectPath& found : call(request).paths) result.handle(found);
}

}  // namespace http
}  // namespace cim
