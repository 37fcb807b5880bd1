/*
 * Implements a client handle that passes its operations to another handle, `m_inner`, with the
 * same arguments, and gives back what that handle returns or throws. A derived class can override
 * the operations it wants to change and inherit the rest. Results go straight from the inner
 * handle to the caller's handler, so nothing is buffered here.
 */
#include "vela/cim/ForwardingHandle.h"

namespace cim {

// Asked of the inner handle because no transaction state is kept here; a fixed answer could
// disagree with what beginTransaction then does.
bool ForwardingHandle::supportsTransactions() const { return m_inner.supportsTransactions(); }
bool ForwardingHandle::inTransaction() const { return m_inner.inTransaction(); }
// Begin, commit and rollback must reach the same inner handle: a CIMTransaction begun through this
// wrapper keeps a pointer to the wrapper and ends the transaction through it.
void ForwardingHandle::beginTransaction() { m_inner.beginTransaction(); }
void ForwardingHandle::commitTransaction() { m_inner.commitTransaction(); }
// noexcept because CIMTransaction rolls back from its destructor; an exception leaving this
// function would end the program.
void ForwardingHandle::rollbackTransaction() noexcept { m_inner.rollbackTransaction(); }

// The path comes back as the inner handle made it. Filling in a missing namespace is left to
// CIMClient::createInstance.
CIMObjectPath ForwardingHandle::createInstance(const String& ns, const CIMInstance& instance) {
  return m_inner.createInstance(ns, instance);
}

// The property list is forwarded as the same pointer, so null stays distinct from an empty list.
CIMInstance ForwardingHandle::getInstance(const String& ns, const CIMObjectPath& path,
                                          ELocalOnlyFlag localOnly,
                                          EIncludeQualifiersFlag includeQualifiers,
                                          EIncludeClassOriginFlag includeClassOrigin,
                                          const StringArray* propertyList) {
  return m_inner.getInstance(ns, path, localOnly, includeQualifiers, includeClassOrigin,
                             propertyList);
}

void ForwardingHandle::modifyInstance(const String& ns, const CIMInstance& instance,
                                      EIncludeQualifiersFlag includeQualifiers,
                                      const StringArray* propertyList) {
  m_inner.modifyInstance(ns, instance, includeQualifiers, propertyList);
}

void ForwardingHandle::deleteInstance(const String& ns, const CIMObjectPath& path) {
  m_inner.deleteInstance(ns, path);
}

void ForwardingHandle::enumInstanceNames(const String& ns, const CIMName& className,
                                         CIMObjectPathResultHandlerIFC& result) {
  m_inner.enumInstanceNames(ns, className, result);
}

// The inner handle calls `result` directly. An override that has to see single instances must pass
// its own handler on in place of it.
void ForwardingHandle::enumInstances(const String& ns, const CIMName& className,
                                     CIMInstanceResultHandlerIFC& result, EDeepFlag deep,
                                     ELocalOnlyFlag localOnly,
                                     EIncludeQualifiersFlag includeQualifiers,
                                     EIncludeClassOriginFlag includeClassOrigin,
                                     const StringArray* propertyList) {
  m_inner.enumInstances(ns, className, result, deep, localOnly, includeQualifiers,
                        includeClassOrigin, propertyList);
}

// The four association operations have to be forwarded explicitly: the CIMClientHandle defaults
// throw CIM_ERR_NOT_SUPPORTED, so without these overrides the wrapper would refuse associations
// even where the inner handle offers them.
void ForwardingHandle::associators(const String& ns, const CIMObjectPath& path,
                                   CIMInstanceResultHandlerIFC& result, const CIMName& assocClass,
                                   const CIMName& resultClass, const String& role,
                                   const String& resultRole,
                                   EIncludeQualifiersFlag includeQualifiers,
                                   EIncludeClassOriginFlag includeClassOrigin,
                                   const StringArray* propertyList) {
  m_inner.associators(ns, path, result, assocClass, resultClass, role, resultRole,
                      includeQualifiers, includeClassOrigin, propertyList);
}

void ForwardingHandle::associatorNames(const String& ns, const CIMObjectPath& path,
                                       CIMObjectPathResultHandlerIFC& result,
                                       const CIMName& assocClass, const CIMName& resultClass,
                                       const String& role, const String& resultRole) {
  m_inner.associatorNames(ns, path, result, assocClass, resultClass, role, resultRole);
}

void ForwardingHandle::references(const String& ns, const CIMObjectPath& path,
                                  CIMInstanceResultHandlerIFC& result, const CIMName& resultClass,
                                  const String& role, EIncludeQualifiersFlag includeQualifiers,
                                  EIncludeClassOriginFlag includeClassOrigin,
                                  const StringArray* propertyList) {
  m_inner.references(ns, path, result, resultClass, role, includeQualifiers, includeClassOrigin,
                     propertyList);
}

void ForwardingHandle::referenceNames(const String& ns, const CIMObjectPath& path,
                                      CIMObjectPathResultHandlerIFC& result,
                                      const CIMName& resultClass, const String& role) {
  m_inner.referenceNames(ns, path, result, resultClass, role);
}

}  // namespace cim
