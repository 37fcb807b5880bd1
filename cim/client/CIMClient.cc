/*
 * Gives callers a client bound to one namespace: operations pass that namespace and the caller's
 * arguments to a CIMClientHandle, which does the work. The handle is made from a URL by handleFor
 * or supplied by the caller. Queries come in two forms: one streams results into the caller's
 * handler, the other, with a name ending in E, collects them into an enumeration and returns it.
 * Nothing is caught here, so what the handle throws reaches the caller.
 */
#include "vela/cim/CIMClient.h"

#include "client/HttpHandle.h"
#include "vela/cim/EmbeddedHandle.h"
#include "vela/cim/NameSpace.h"
#include "vela/cim/URL.h"

namespace cim {

namespace {

// The handle for `url`: the embedded repository for memory: and sqlite:,
// the CIM-XML transport for http:// and https://.
std::shared_ptr<CIMClientHandle> handleFor(const String& url, const String& nameSpace,
                                           const ClientOptions& options) {
  const std::string scheme = urlScheme(url.toStdString());
  if (scheme == "memory" || scheme == "sqlite") return EmbeddedHandle::open(url, nameSpace);
  if ((scheme == "http" || scheme == "https") && url.substring(scheme.length(), 3) == "://") {
    return http::makeHttpHandle(url, options);
  }
  throw MalformedURLException("CIMClient: unsupported URL \"" + urlForMessage(url.toStdString()) +
                              "\": expected http://, https://, memory: or sqlite:PATH");
}

}  // namespace

// The namespace is made canonical first, so that a bad one is refused before
// any repository is opened or created.
CIMClient::CIMClient(const String& url, const String& nameSpace, const ClientOptions& options)
    : m_nameSpace(canonicalNameSpace(nameSpace)) {
  // Uses the member, which is already canonical when the body runs, not the `nameSpace` argument.
  m_handle = handleFor(url, m_nameSpace, options);
}

// Shares ownership of the handle, so several clients can work over one handle, each with its own
// namespace. The handle must not be null: the operations dereference it without a test.
CIMClient::CIMClient(std::shared_ptr<CIMClientHandle> handle, const String& nameSpace)
    : m_handle(std::move(handle)), m_nameSpace(canonicalNameSpace(nameSpace)) {}

// The deleter does nothing, so this shared_ptr does not own the handle. The caller must keep the
// handle alive as long as this client and any CIMTransaction begun from it, which holds a copy of
// the same pointer.
CIMClient::CIMClient(CIMClientHandle& handle, const String& nameSpace)
    : m_handle(&handle, [](CIMClientHandle*) {}), m_nameSpace(canonicalNameSpace(nameSpace)) {}

CIMObjectPath CIMClient::createInstance(const CIMInstance& instance) {
  CIMObjectPath path = m_handle->createInstance(m_nameSpace, instance);
  // A path that comes back without a namespace gets the client's, so that it says where the new
  // instance lives. A path that tests false, or that already names a namespace, is returned
  // unchanged.
  if (path && path.getNameSpace().empty()) path.setNameSpace(m_nameSpace);
  return path;
}

// The path goes to the handle as given, next to the client's namespace. A null `propertyList` is
// passed on as null and is not the same as an empty list: the HTTP handle, for one, encodes the
// two differently.
CIMInstance CIMClient::getInstance(const CIMObjectPath& path, ELocalOnlyFlag localOnly,
                                   EIncludeQualifiersFlag includeQualifiers,
                                   EIncludeClassOriginFlag includeClassOrigin,
                                   const StringArray* propertyList) {
  return m_handle->getInstance(m_nameSpace, path, localOnly, includeQualifiers, includeClassOrigin,
                               propertyList);
}

// No path is passed separately, so the handle has only the instance to tell which object to
// change.
void CIMClient::modifyInstance(const CIMInstance& instance,
                               EIncludeQualifiersFlag includeQualifiers,
                               const StringArray* propertyList) {
  m_handle->modifyInstance(m_nameSpace, instance, includeQualifiers, propertyList);
}

void CIMClient::deleteInstance(const CIMObjectPath& path) {
  m_handle->deleteInstance(m_nameSpace, path);
}

// The builder is the result handler that feeds `result`, so the enumeration is complete once the
// handle's call returns. If the handle throws midway, the caller gets the exception and no partial
// list.
CIMObjectPathEnumeration CIMClient::enumInstanceNamesE(const CIMName& className) {
  CIMObjectPathEnumeration result;
  EnumerationBuilder<CIMObjectPath> builder(result);
  m_handle->enumInstanceNames(m_nameSpace, className, builder);
  return result;
}

// Streams to the caller's handler. Unlike the collecting form, a handle that throws midway may
// already have delivered some names, and the handler keeps them.
void CIMClient::enumInstanceNames(const CIMName& className, CIMObjectPathResultHandlerIFC& result) {
  m_handle->enumInstanceNames(m_nameSpace, className, result);
}

// Calls the handle directly, as the streaming enumInstances does, so a change to the arguments
// passed has to be made in both.
CIMInstanceEnumeration CIMClient::enumInstancesE(const CIMName& className, EDeepFlag deep,
                                                 ELocalOnlyFlag localOnly,
                                                 EIncludeQualifiersFlag includeQualifiers,
                                                 EIncludeClassOriginFlag includeClassOrigin,
                                                 const StringArray* propertyList) {
  CIMInstanceEnumeration result;
  EnumerationBuilder<CIMInstance> builder(result);
  m_handle->enumInstances(m_nameSpace, className, builder, deep, localOnly, includeQualifiers,
                          includeClassOrigin, propertyList);
  return result;
}

void CIMClient::enumInstances(const CIMName& className, CIMInstanceResultHandlerIFC& result,
                              EDeepFlag deep, ELocalOnlyFlag localOnly,
                              EIncludeQualifiersFlag includeQualifiers,
                              EIncludeClassOriginFlag includeClassOrigin,
                              const StringArray* propertyList) {
  m_handle->enumInstances(m_nameSpace, className, result, deep, localOnly, includeQualifiers,
                          includeClassOrigin, propertyList);
}

// Goes through associators() with a builder as the handler, so the handle's argument list is
// written in one place. The other three association pairs follow the same pattern.
CIMInstanceEnumeration CIMClient::associatorsE(const CIMObjectPath& path, const CIMName& assocClass,
                                               const CIMName& resultClass, const String& role,
                                               const String& resultRole,
                                               EIncludeQualifiersFlag includeQualifiers,
                                               EIncludeClassOriginFlag includeClassOrigin,
                                               const StringArray* propertyList) {
  CIMInstanceEnumeration result;
  EnumerationBuilder<CIMInstance> builder(result);
  associators(path, builder, assocClass, resultClass, role, resultRole, includeQualifiers,
              includeClassOrigin, propertyList);
  return result;
}

// The two class names are neighbours of one type, and so are the two roles: the compiler does not
// catch a swap, so keep their order when changing this call.
void CIMClient::associators(const CIMObjectPath& path, CIMInstanceResultHandlerIFC& result,
                            const CIMName& assocClass, const CIMName& resultClass,
                            const String& role, const String& resultRole,
                            EIncludeQualifiersFlag includeQualifiers,
                            EIncludeClassOriginFlag includeClassOrigin,
                            const StringArray* propertyList) {
  m_handle->associators(m_nameSpace, path, result, assocClass, resultClass, role, resultRole,
                        includeQualifiers, includeClassOrigin, propertyList);
}

// Takes no qualifier, class origin or property list options, because paths carry none of these.
CIMObjectPathEnumeration CIMClient::associatorNamesE(const CIMObjectPath& path,
                                                     const CIMName& assocClass,
                                                     const CIMName& resultClass, const String& role,
                                                     const String& resultRole) {
  CIMObjectPathEnumeration result;
  EnumerationBuilder<CIMObjectPath> builder(result);
  associatorNames(path, builder, assocClass, resultClass, role, resultRole);
  return result;
}

void CIMClient::associatorNames(const CIMObjectPath& path, CIMObjectPathResultHandlerIFC& result,
                                const CIMName& assocClass, const CIMName& resultClass,
                                const String& role, const String& resultRole) {
  m_handle->associatorNames(m_nameSpace, path, result, assocClass, resultClass, role, resultRole);
}

// In CIM, references are the association instances that point at `path`, whereas associators are
// the objects at their other ends. Hence one class filter, on the association itself, and one
// role.
CIMInstanceEnumeration CIMClient::referencesE(const CIMObjectPath& path, const CIMName& resultClass,
                                              const String& role,
                                              EIncludeQualifiersFlag includeQualifiers,
                                              EIncludeClassOriginFlag includeClassOrigin,
                                              const StringArray* propertyList) {
  CIMInstanceEnumeration result;
  EnumerationBuilder<CIMInstance> builder(result);
  references(path, builder, resultClass, role, includeQualifiers, includeClassOrigin, propertyList);
  return result;
}

void CIMClient::references(const CIMObjectPath& path, CIMInstanceResultHandlerIFC& result,
                           const CIMName& resultClass, const String& role,
                           EIncludeQualifiersFlag includeQualifiers,
                           EIncludeClassOriginFlag includeClassOrigin,
                           const StringArray* propertyList) {
  m_handle->references(m_nameSpace, path, result, resultClass, role, includeQualifiers,
                       includeClassOrigin, propertyList);
}

CIMObjectPathEnumeration CIMClient::referenceNamesE(const CIMObjectPath& path,
                                                    const CIMName& resultClass,
                                                    const String& role) {
  CIMObjectPathEnumeration result;
  EnumerationBuilder<CIMObjectPath> builder(result);
  referenceNames(path, builder, resultClass, role);
  return result;
}

// As with the other streaming calls, the handler is used during the call, so it must stay valid
// until this returns.
void CIMClient::referenceNames(const CIMObjectPath& path, CIMObjectPathResultHandlerIFC& result,
                               const CIMName& resultClass, const String& role) {
  m_handle->referenceNames(m_nameSpace, path, result, resultClass, role);
}

}  // namespace cim
