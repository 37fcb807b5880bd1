#ifndef VELA_TESTS_SUPPORT_RECORDINGHANDLE_H
#define VELA_TESTS_SUPPORT_RECORDINGHANDLE_H

// Test support: a handle that records every operation with its full
// arguments and can fail one call on cue, plus readable snapshots of a
// repository.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <vela/cim/CIMClient.h>
#include <vela/cim/CIMClientHandle.h>

namespace vela_test {

// One operation as the handle received it.
struct RecordedCall {
  std::string operation;  // "createInstance", "getInstance", "modifyInstance",
                          // "deleteInstance", "enumInstanceNames", "enumInstances",
                          // "references", "referenceNames", "associators",
                          // "associatorNames"
  cim::String nameSpace;
  cim::String className;  // enum*: the class; create/modify: the instance's class
  cim::CIMObjectPath path{
      cim::CIMNULL};  // get/delete/traversals: the path; modify: instance.getPath()
  cim::String assocClass, resultClass, role, resultRole;  // traversals: the filters
  cim::CIMInstance instance;                              // create/modify: the instance sent
  int localOnly = -1, includeQualifiers = -1, includeClassOrigin = -1, deep = -1;  // -1: n/a
  bool hasPropertyList = false;
  cim::StringArray propertyList;

  // One line with every argument, e.g.
  //   getInstance /root/cimv2:X.k="v" lo=0 iq=0 ico=0 pl=none
  //   createInstance root/cimv2 X{k="v",n=5}
  //   modifyInstance /root/cimv2:X.k="v" X{k="v",n=6} iq=1 pl=[n]
  //   enumInstances root/cimv2 X deep=1 lo=0 iq=0 ico=0 pl=none
  //   references /root/cimv2:X.k="v" ac= rc=A role=G rr= iq=0 ico=0 pl=none
  // A path without a namespace is shown with the call's namespace; string
  // values are quoted, NULL shows as NULL.
  std::string describe() const;
};

// Records each call (also one that fails), then forwards it to the inner
// handle. Not synchronised: one thread at a time.
class RecordingHandle : public cim::CIMClientHandle {
 public:
  // Requires: `inner` is not null.
  explicit RecordingHandle(std::shared_ptr<cim::CIMClientHandle> inner);

  // The calls recorded since construction or the last clearCalls(), in order.
  const std::vector<RecordedCall>& calls() const { return m_calls; }
  // Forgets the recorded calls; callCount() and failAt() numbering go on.
  void clearCalls() { m_calls.clear(); }
  // Calls received over the handle's life.
  std::size_t callCount() const { return m_callCount; }

  // The call with 1-based number `n` (counted over the handle's life,
  // including calls made before failAt) runs `thrower`, which throws: before
  // forwarding (the inner handle never sees the call) or, with
  // `afterForwarding`, after the inner handle completed it (a lost reply: an
  // enumeration then delivers nothing). Replaces an earlier failAt.
  void failAt(std::size_t n, std::function<void()> thrower, bool afterForwarding = false);
  // Cancels failAt.
  void failNever();

  // Forwarded to the inner handle, neither recorded nor counted: they are
  // not requests.
  bool supportsTransactions() const override { return m_inner->supportsTransactions(); }
  bool inTransaction() const override { return m_inner->inTransaction(); }
  void beginTransaction() override { m_inner->beginTransaction(); }
  void commitTransaction() override { m_inner->commitTransaction(); }
  void rollbackTransaction() noexcept override { m_inner->rollbackTransaction(); }

  cim::CIMObjectPath createInstance(const cim::String& ns,
                                    const cim::CIMInstance& instance) override;
  cim::CIMInstance getInstance(const cim::String& ns, const cim::CIMObjectPath& path,
                               cim::ELocalOnlyFlag localOnly,
                               cim::EIncludeQualifiersFlag includeQualifiers,
                               cim::EIncludeClassOriginFlag includeClassOrigin,
                               const cim::StringArray* propertyList) override;
  void modifyInstance(const cim::String& ns, const cim::CIMInstance& instance,
                      cim::EIncludeQualifiersFlag includeQualifiers,
                      const cim::StringArray* propertyList) override;
  void deleteInstance(const cim::String& ns, const cim::CIMObjectPath& path) override;
  void enumInstanceNames(const cim::String& ns, const cim::CIMName& className,
                         cim::CIMObjectPathResultHandlerIFC& result) override;
  void enumInstances(const cim::String& ns, const cim::CIMName& className,
                     cim::CIMInstanceResultHandlerIFC& result, cim::EDeepFlag deep,
                     cim::ELocalOnlyFlag localOnly, cim::EIncludeQualifiersFlag includeQualifiers,
                     cim::EIncludeClassOriginFlag includeClassOrigin,
                     const cim::StringArray* propertyList) override;
  void associators(const cim::String& ns, const cim::CIMObjectPath& path,
                   cim::CIMInstanceResultHandlerIFC& result, const cim::CIMName& assocClass,
                   const cim::CIMName& resultClass, const cim::String& role,
                   const cim::String& resultRole, cim::EIncludeQualifiersFlag includeQualifiers,
                   cim::EIncludeClassOriginFlag includeClassOrigin,
                   const cim::StringArray* propertyList) override;
  void associatorNames(const cim::String& ns, const cim::CIMObjectPath& path,
                       cim::CIMObjectPathResultHandlerIFC& result, const cim::CIMName& assocClass,
                       const cim::CIMName& resultClass, const cim::String& role,
                       const cim::String& resultRole) override;
  void references(const cim::String& ns, const cim::CIMObjectPath& path,
                  cim::CIMInstanceResultHandlerIFC& result, const cim::CIMName& resultClass,
                  const cim::String& role, cim::EIncludeQualifiersFlag includeQualifiers,
                  cim::EIncludeClassOriginFlag includeClassOrigin,
                  const cim::StringArray* propertyList) override;
  void referenceNames(const cim::String& ns, const cim::CIMObjectPath& path,
                      cim::CIMObjectPathResultHandlerIFC& result, const cim::CIMName& resultClass,
                      const cim::String& role) override;

 private:
  // Records a traversal, forwards it through `forward` (which calls the inner
  // handle with a collecting handler) and delivers what it collected.
  template <class T, class Forward>
  void traversal(RecordedCall call, cim::ResultHandlerIFC<T>& result, Forward forward);
  // Records `call`; returns whether this call is the one to fail.
  bool record(RecordedCall call);
  // Throws when `failing` and the failure is due at `afterForwarding`.
  void failIfDue(bool failing, bool afterForwarding) const;

  std::shared_ptr<cim::CIMClientHandle> m_inner;
  std::vector<RecordedCall> m_calls;
  std::size_t m_callCount = 0;
  std::size_t m_failAt = 0;  // 0: never
  bool m_failAfterForwarding = false;
  std::function<void()> m_thrower;
};

// Every instance of every class in `classes` (each enumerated shallow, so
// that a class and its subclass listed together give each instance once), as
// "path => name:type=value ..." lines (strings quoted and escaped), sorted:
// two repositories with equal snapshots hold the same instances with the
// same properties in the same order.
std::vector<std::string> snapshot(cim::CIMClient& client, const std::vector<std::string>& classes);

}  // namespace vela_test

#endif
