/*
 * Treats a class the namespace lacks as one without instances. The two enumerations go to the
 * inner handle, and unlessUndeclared absorbs the one error that means the class is missing. The
 * two traversals do not reach the inner handle at all: they take the base class's answer, which
 * steers the caller towards the enumerations.
 */
#include "UndeclaredIsEmptyHandle.h"

#include <vela/cim/Exception.h>

namespace policyctl {
namespace {

// Runs `enumerate`; an undeclared class delivers nothing.
template <class Enumerate>
void unlessUndeclared(Enumerate enumerate) {
  // Results reach the caller's handler directly from inside `enumerate`, so anything delivered
  // before a failure stays delivered.
  try {
    enumerate();
  } catch (const cim::CIMException& e) {
    // A bare throw passes on the original exception with its own type, so callers can still tell
    // other failures apart.
    if (e.getErrNo() != cim::CIM_ERR_INVALID_CLASS) throw;
  }
}

}  // namespace

void UndeclaredIsEmptyHandle::enumInstanceNames(const cim::String& ns,
                                                const cim::CIMName& className,
                                                cim::CIMObjectPathResultHandlerIFC& result) {
  // Capturing by reference is sound because the lambda runs before this call returns.
  unlessUndeclared([&] { inner().enumInstanceNames(ns, className, result); });
}

void UndeclaredIsEmptyHandle::enumInstances(const cim::String& ns, const cim::CIMName& className,
                                            cim::CIMInstanceResultHandlerIFC& result,
                                            cim::EDeepFlag deep, cim::ELocalOnlyFlag localOnly,
                                            cim::EIncludeQualifiersFlag includeQualifiers,
                                            cim::EIncludeClassOriginFlag includeClassOrigin,
                                            const cim::StringArray* propertyList) {
  unlessUndeclared([&] {
    inner().enumInstances(ns, className, result, deep, localOnly, includeQualifiers,
                          includeClassOrigin, propertyList);
  });
}

void UndeclaredIsEmptyHandle::references(const cim::String& ns, const cim::CIMObjectPath& path,
                                         cim::CIMInstanceResultHandlerIFC& result,
                                         const cim::CIMName& resultClass, const cim::String& role,
                                         cim::EIncludeQualifiersFlag includeQualifiers,
                                         cim::EIncludeClassOriginFlag includeClassOrigin,
                                         const cim::StringArray* propertyList) {
  // The qualified name selects CIMClientHandle's version and skips ForwardingHandle's. Calling
  // inner().references() instead would send the traversal to the inner handle, where a missing
  // class is not turned into an empty result.
  CIMClientHandle::references(ns, path, result, resultClass, role, includeQualifiers,
                              includeClassOrigin, propertyList);
}

void UndeclaredIsEmptyHandle::associators(
    const cim::String& ns, const cim::CIMObjectPath& path, cim::CIMInstanceResultHandlerIFC& result,
    const cim::CIMName& assocClass, const cim::CIMName& resultClass, const cim::String& role,
    const cim::String& resultRole, cim::EIncludeQualifiersFlag includeQualifiers,
    cim::EIncludeClassOriginFlag includeClassOrigin, const cim::StringArray* propertyList) {
  // Bypasses the inner handle for the same reason as references().
  CIMClientHandle::associators(ns, path, result, assocClass, resultClass, role, resultRole,
                               includeQualifiers, includeClassOrigin, propertyList);
}

}  // namespace policyctl
