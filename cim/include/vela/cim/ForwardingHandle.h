/*
 * Lets a derived class change some operations of a CIM handle while the rest go to the wrapped
 * one. A call enters through the CIMClientHandle interface, reaches the derived override if there
 * is one, and otherwise goes on to the handle held by reference. An override reaches the wrapped
 * operation through inner() or by calling the base method.
 */
#ifndef VELA_CIM_FORWARDINGHANDLE_H
#define VELA_CIM_FORWARDINGHANDLE_H

#include "vela/cim/CIMClientHandle.h"
#include "vela/cim/Export.h"

namespace cim {

// A handle in front of another that passes every operation, transactions
// included, on to it unchanged: the base of a wrapper that changes only
// some of them (a dry run's recorder of writes, a view that hides missing
// classes, a loader answering from what it read). `inner` must outlive it.
class VELA_CIM_EXPORT ForwardingHandle : public CIMClientHandle {
 public:
  explicit ForwardingHandle(CIMClientHandle& inner) : m_inner(inner) {}

  // Const covers the wrapper only: the handle returned can still be written through, and calls
  // made on it bypass a derived class's overrides.
  CIMClientHandle& inner() const { return m_inner; }

  bool supportsTransactions() const override;
  bool inTransaction() const override;
  // A wrapper with state of its own per transaction, such as recorded writes, needs to override
  // both ways of ending one, commit and rollback, or that state outlives the transaction.
  void beginTransaction() override;
  void commitTransaction() override;
  // An override must be noexcept too; an exception escaping it calls std::terminate.
  void rollbackTransaction() noexcept override;

  CIMObjectPath createInstance(const String& ns, const CIMInstance& instance) override;
  CIMInstance getInstance(const String& ns, const CIMObjectPath& path, ELocalOnlyFlag localOnly,
                          EIncludeQualifiersFlag includeQualifiers,
                          EIncludeClassOriginFlag includeClassOrigin,
                          const StringArray* propertyList) override;
  // A null propertyList differs from a given one: EmbeddedHandle replaces the whole instance for
  // null but changes only the listed properties otherwise. An override that records the call has
  // to keep that difference.
  void modifyInstance(const String& ns, const CIMInstance& instance,
                      EIncludeQualifiersFlag includeQualifiers,
                      const StringArray* propertyList) override;
  void deleteInstance(const String& ns, const CIMObjectPath& path) override;
  void enumInstanceNames(const String& ns, const CIMName& className,
                         CIMObjectPathResultHandlerIFC& result) override;
  // To filter results, an override passes the inner handle a handler of its own, which hands on to
  // `result` only what it keeps.
  void enumInstances(const String& ns, const CIMName& className,
                     CIMInstanceResultHandlerIFC& result, EDeepFlag deep, ELocalOnlyFlag localOnly,
                     EIncludeQualifiersFlag includeQualifiers,
                     EIncludeClassOriginFlag includeClassOrigin,
                     const StringArray* propertyList) override;
  void associators(const String& ns, const CIMObjectPath& path, CIMInstanceResultHandlerIFC& result,
                   const CIMName& assocClass, const CIMName& resultClass, const String& role,
                   const String& resultRole, EIncludeQualifiersFlag includeQualifiers,
                   EIncludeClassOriginFlag includeClassOrigin,
                   const StringArray* propertyList) override;
  void associatorNames(const String& ns, const CIMObjectPath& path,
                       CIMObjectPathResultHandlerIFC& result, const CIMName& assocClass,
                       const CIMName& resultClass, const String& role,
                       const String& resultRole) override;
  void references(const String& ns, const CIMObjectPath& path, CIMInstanceResultHandlerIFC& result,
                  const CIMName& resultClass, const String& role,
                  EIncludeQualifiersFlag includeQualifiers,
                  EIncludeClassOriginFlag includeClassOrigin,
                  const StringArray* propertyList) override;
  void referenceNames(const String& ns, const CIMObjectPath& path,
                      CIMObjectPathResultHandlerIFC& result, const CIMName& resultClass,
                      const String& role) override;

 private:
  // Being a reference, it cannot be reseated: a copied wrapper shares the same inner handle, and
  // wrappers cannot be assigned.
  CIMClientHandle& m_inner;
};

}  // namespace cim

#endif
