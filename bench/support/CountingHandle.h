/*
 * Sits between a client and a real handle to show how many requests a piece of work costs. Each
 * CIM operation adds one to a single counter and then passes its arguments, result handler
 * included, straight to the wrapped handle; the transaction calls pass through and leave the
 * counter alone. To measure one stretch of work, call reset(), run the work through this handle,
 * then read requests().
 */
#ifndef VELA_BENCH_SUPPORT_COUNTINGHANDLE_H
#define VELA_BENCH_SUPPORT_COUNTINGHANDLE_H

#include <cstdint>
#include <memory>

#include <vela/cim/CIMClientHandle.h>

namespace vela_bench {

// Forwards every operation to the handle it wraps and counts it: one count
// per request the wrapped handle is asked to make (an enumeration is one
// request however many results it delivers). Not synchronised: one thread.
class CountingHandle : public cim::CIMClientHandle {
 public:
  // Requires: `inner` is not null.
  explicit CountingHandle(std::shared_ptr<cim::CIMClientHandle> inner)
      : m_inner(std::move(inner)) {}

  // Requests forwarded since construction or the last reset().
  std::int64_t requests() const { return m_requests; }
  // Clears the count only; the wrapped handle and any transaction open on it stay as they are.
  void reset() { m_requests = 0; }

  // Forwarded, not counted: they are not requests.
  bool supportsTransactions() const override { return m_inner->supportsTransactions(); }
  // Asked of the wrapped handle on each call and not mirrored here, so the answer stays right even
  // when another owner of that handle begins or ends a transaction.
  bool inTransaction() const override { return m_inner->inTransaction(); }
  void beginTransaction() override { m_inner->beginTransaction(); }
  void commitTransaction() override { m_inner->commitTransaction(); }
  // Being noexcept, this can run while another exception unwinds the stack; were the wrapped call
  // to let one escape, std::terminate would follow.
  void rollbackTransaction() noexcept override { m_inner->rollbackTransaction(); }

  cim::CIMObjectPath createInstance(const cim::String& ns,
                                    const cim::CIMInstance& instance) override {
    // Counted before the call, so a request that fails with an exception still counts. The
    // operations below keep this order.
    ++m_requests;
    return m_inner->createInstance(ns, instance);
  }
  cim::CIMInstance getInstance(const cim::String& ns, const cim::CIMObjectPath& path,
                               cim::ELocalOnlyFlag localOnly,
                               cim::EIncludeQualifiersFlag includeQualifiers,
                               cim::EIncludeClassOriginFlag includeClassOrigin,
                               const cim::StringArray* propertyList) override {
    // Adds one whatever the flags and the property list select.
    ++m_requests;
    return m_inner->getInstance(ns, path, localOnly, includeQualifiers, includeClassOrigin,
                                propertyList);
  }
  void modifyInstance(const cim::String& ns, const cim::CIMInstance& instance,
                      cim::EIncludeQualifiersFlag includeQualifiers,
                      const cim::StringArray* propertyList) override {
    // Changing an instance by getInstance and then modifyInstance through this handle therefore
    // adds two.
    ++m_requests;
    m_inner->modifyInstance(ns, instance, includeQualifiers, propertyList);
  }
  void deleteInstance(const cim::String& ns, const cim::CIMObjectPath& path) override {
    ++m_requests;
    m_inner->deleteInstance(ns, path);
  }
  void enumInstanceNames(const cim::String& ns, const cim::CIMName& className,
                         cim::CIMObjectPathResultHandlerIFC& result) override {
    // The wrapped handle delivers into the caller's handler directly, so the names never pass
    // through here: an enumeration of 1,000 names adds one, and so does an empty one.
    ++m_requests;
    m_inner->enumInstanceNames(ns, className, result);
  }
  void enumInstances(const cim::String& ns, const cim::CIMName& className,
                     cim::CIMInstanceResultHandlerIFC& result, cim::EDeepFlag deep,
                     cim::ELocalOnlyFlag localOnly, cim::EIncludeQualifiersFlag includeQualifiers,
                     cim::EIncludeClassOriginFlag includeClassOrigin,
                     const cim::StringArray* propertyList) override {
    ++m_requests;
    m_inner->enumInstances(ns, className, result, deep, localOnly, includeQualifiers,
                           includeClassOrigin, propertyList);
  }
  void associators(const cim::String& ns, const cim::CIMObjectPath& path,
                   cim::CIMInstanceResultHandlerIFC& result, const cim::CIMName& assocClass,
                   const cim::CIMName& resultClass, const cim::String& role,
                   const cim::String& resultRole, cim::EIncludeQualifiersFlag includeQualifiers,
                   cim::EIncludeClassOriginFlag includeClassOrigin,
                   const cim::StringArray* propertyList) override {
    // One count per starting object: following the associations of 10 rules takes 10 calls and
    // adds 10, however many instances each call finds.
    ++m_requests;
    m_inner->associators(ns, path, result, assocClass, resultClass, role, resultRole,
                         includeQualifiers, includeClassOrigin, propertyList);
  }
  void associatorNames(const cim::String& ns, const cim::CIMObjectPath& path,
                       cim::CIMObjectPathResultHandlerIFC& result, const cim::CIMName& assocClass,
                       const cim::CIMName& resultClass, const cim::String& role,
                       const cim::String& resultRole) override {
    ++m_requests;
    m_inner->associatorNames(ns, path, result, assocClass, resultClass, role, resultRole);
  }
  void references(const cim::String& ns, const cim::CIMObjectPath& path,
                  cim::CIMInstanceResultHandlerIFC& result, const cim::CIMName& resultClass,
                  const cim::String& role, cim::EIncludeQualifiersFlag includeQualifiers,
                  cim::EIncludeClassOriginFlag includeClassOrigin,
                  const cim::StringArray* propertyList) override {
    ++m_requests;
    m_inner->references(ns, path, result, resultClass, role, includeQualifiers, includeClassOrigin,
                        propertyList);
  }
  void referenceNames(const cim::String& ns, const cim::CIMObjectPath& path,
                      cim::CIMObjectPathResultHandlerIFC& result, const cim::CIMName& resultClass,
                      const cim::String& role) override {
    ++m_requests;
    m_inner->referenceNames(ns, path, result, resultClass, role);
  }

 private:
  // Shared ownership keeps the wrapped handle alive at least as long as this object. Calls that
  // another owner makes on it directly are not counted.
  std::shared_ptr<cim::CIMClientHandle> m_inner;
  std::int64_t m_requests = 0;
};

}  // namespace vela_bench

#endif
