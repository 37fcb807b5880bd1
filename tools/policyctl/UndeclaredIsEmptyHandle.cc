#include "UndeclaredIsEmptyHandle.h"

#include <vela/cim/Exception.h>

namespace policyctl {
namespace {

// Runs `enumerate`; an undeclared class delivers nothing.
template <class Enumerate>
void unlessUndeclared(Enumerate enumerate) {
  try {
    enumerate();
  } catch (const cim::CIMException& e) {
    if (e.getErrNo() != cim::CIM_ERR_INVALID_CLASS) throw;
  }
}

}  // namespace

cim::CIMObjectPath UndeclaredIsEmptyHandle::createInstance(const cim::String& ns,
                                                           const cim::CIMInstance& instance) {
  return m_inner.createInstance(ns, instance);
}

cim::CIMInstance UndeclaredIsEmptyHandle::getInstance(
    const cim::String& ns, const cim::CIMObjectPath& path, cim::ELocalOnlyFlag localOnly,
    cim::EIncludeQualifiersFlag includeQualifiers, cim::EIncludeClassOriginFlag includeClassOrigin,
    const cim::StringArray* propertyList) {
  return m_inner.getInstance(ns, path, localOnly, includeQualifiers, includeClassOrigin,
                             propertyList);
}

void UndeclaredIsEmptyHandle::modifyInstance(const cim::String& ns,
                                             const cim::CIMInstance& instance,
                                             cim::EIncludeQualifiersFlag includeQualifiers,
                                             const cim::StringArray* propertyList) {
  m_inner.modifyInstance(ns, instance, includeQualifiers, propertyList);
}

void UndeclaredIsEmptyHandle::deleteInstance(const cim::String& ns,
                                             const cim::CIMObjectPath& path) {
  m_inner.deleteInstance(ns, path);
}

void UndeclaredIsEmptyHandle::enumInstanceNames(const cim::String& ns,
                                                const cim::CIMName& className,
                                                cim::CIMObjectPathResultHandlerIFC& result) {
  unlessUndeclared([&] { m_inner.enumInstanceNames(ns, className, result); });
}

void UndeclaredIsEmptyHandle::enumInstances(
    const cim::String& ns, const cim::CIMName& className, cim::CIMInstanceResultHandlerIFC& result,
    cim::EDeepFlag deep, cim::ELocalOnlyFlag localOnly,
    cim::EIncludeQualifiersFlag includeQualifiers, cim::EIncludeClassOriginFlag includeClassOrigin,
    const cim::StringArray* propertyList) {
  unlessUndeclared([&] {
    m_inner.enumInstances(ns, className, result, deep, localOnly, includeQualifiers,
                          includeClassOrigin, propertyList);
  });
}

}  // namespace policyctl
