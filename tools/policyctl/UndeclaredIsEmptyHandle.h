#ifndef POLICYCTL_UNDECLAREDISEMPTYHANDLE_H
#define POLICYCTL_UNDECLAREDISEMPTYHANDLE_H

#include <vela/cim/CIMClient.h>
#include <string>
#include <vector>

#include <vela/cim/Exception.h>
#include <vela/cim/ForwardingHandle.h>

#include "PolicyClasses.h"

namespace policyctl {

// A view of another handle in which a class the namespace does not declare
// has no instances: its enumerations deliver nothing instead of failing with
// CIM_ERR_INVALID_CLASS. Every other call, and every other failure, passes
// through unchanged. With it the library can load, and so delete, a rule in
// a namespace that lacks some of the association classes: there can be no
// member of a kind whose association class is absent.
//
// The inner handle must outlive this one. Used from one thread at a time.
class UndeclaredIsEmptyHandle : public cim::ForwardingHandle {
 public:
  using ForwardingHandle::ForwardingHandle;

  void enumInstanceNames(const cim::String& ns, const cim::CIMName& className,
                         cim::CIMObjectPathResultHandlerIFC& result) override;
  void enumInstances(const cim::String& ns, const cim::CIMName& className,
                     cim::CIMInstanceResultHandlerIFC& result, cim::EDeepFlag deep,
                     cim::ELocalOnlyFlag localOnly, cim::EIncludeQualifiersFlag includeQualifiers,
                     cim::EIncludeClassOriginFlag includeClassOrigin,
                     const cim::StringArray* propertyList) override;
  // A traversal is answered as by a CIMOM without traversals, so that the
  // library loads through the enumerations above.
  void references(const cim::String& ns, const cim::CIMObjectPath& path,
                  cim::CIMInstanceResultHandlerIFC& result, const cim::CIMName& resultClass,
                  const cim::String& role, cim::EIncludeQualifiersFlag includeQualifiers,
                  cim::EIncludeClassOriginFlag includeClassOrigin,
                  const cim::StringArray* propertyList) override;
  void associators(const cim::String& ns, const cim::CIMObjectPath& path,
                   cim::CIMInstanceResultHandlerIFC& result, const cim::CIMName& assocClass,
                   const cim::CIMName& resultClass, const cim::String& role,
                   const cim::String& resultRole, cim::EIncludeQualifiersFlag includeQualifiers,
                   cim::EIncludeClassOriginFlag includeClassOrigin,
                   const cim::StringArray* propertyList) override;
};

// A client on the namespace of another, through an UndeclaredIsEmptyHandle
// on its handle. `client` must outlive it. Not copyable.
class PartialSchemaView {
 public:
  explicit PartialSchemaView(cim::CIMClient& client)
      : m_handle(client.getHandle()), m_client(m_handle, client.getNameSpace()) {}
  PartialSchemaView(const PartialSchemaView&) = delete;
  PartialSchemaView& operator=(const PartialSchemaView&) = delete;
  cim::CIMClient& client() { return m_client; }

 private:
  UndeclaredIsEmptyHandle m_handle;
  cim::CIMClient m_client;
};

// Runs `work` on `client`. In a namespace that has the rule class but lacks
// a member or association class, a failure for a missing class (an
// enumeration's CIM_ERR_INVALID_CLASS, a traversal's
// CIM_ERR_INVALID_PARAMETER) runs `work` again on a PartialSchemaView, in
// which the missing classes have no instances. Returns the missing classes
// when it did, empty when the first run succeeded. The classes are looked
// for only after such a failure. `work` must fail before it writes anything
// when a class is missing, as the library's loads and commits do.
// Throws: what `work` throws, also its first failure in a namespace without
// the rule class or that declares every class.
template <class Work>
std::vector<std::string> throughWhatIsDeclared(cim::CIMClient& client, Work work) {
  try {
    work(client);
    return {};
  } catch (const cim::CIMException& e) {
    if (e.getErrNo() != cim::CIM_ERR_INVALID_CLASS &&
        e.getErrNo() != cim::CIM_ERR_INVALID_PARAMETER) {
      throw;
    }
    std::vector<std::string> missing = missingPolicyClasses(client);
    if (missing.empty() || missing.front() == kRuleClass) throw;
    PartialSchemaView partial(client);
    work(partial.client());
    return missing;
  }
}

}  // namespace policyctl

#endif
