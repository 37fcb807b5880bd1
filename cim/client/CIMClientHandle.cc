// The association operations of a handle that does not have them.

#include "vela/cim/CIMClientHandle.h"

#include "vela/cim/Exception.h"

namespace cim {

namespace {

// Shared by the four defaults below, which differ only in the operation name. Throwing, rather
// than returning with no results, keeps "not supported" distinct from "no associations found"; the
// result handler is never called.
[[noreturn]] void notSupported(const char* operation) {
  throw CIMException(CIM_ERR_NOT_SUPPORTED,
                     String(operation) + " is not supported by this client handle");
}

}  // namespace

// Applies to a handle class that does not override it; HttpHandle and ForwardingHandle both do.
// The parameters are unnamed because the call fails whatever they hold.
void CIMClientHandle::associators(const String&, const CIMObjectPath&, CIMInstanceResultHandlerIFC&,
                                  const CIMName&, const CIMName&, const String&, const String&,
                                  EIncludeQualifiersFlag, EIncludeClassOriginFlag,
                                  const StringArray*) {
  notSupported("Associators");
}

void CIMClientHandle::associatorNames(const String&, const CIMObjectPath&,
                                      CIMObjectPathResultHandlerIFC&, const CIMName&,
                                      const CIMName&, const String&, const String&) {
  notSupported("AssociatorNames");
}

void CIMClientHandle::references(const String&, const CIMObjectPath&, CIMInstanceResultHandlerIFC&,
                                 const CIMName&, const String&, EIncludeQualifiersFlag,
                                 EIncludeClassOriginFlag, const StringArray*) {
  notSupported("References");
}

void CIMClientHandle::referenceNames(const String&, const CIMObjectPath&,
                                     CIMObjectPathResultHandlerIFC&, const CIMName&,
                                     const String&) {
  notSupported("ReferenceNames");
}

}  // namespace cim
