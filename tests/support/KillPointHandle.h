#ifndef VELA_TESTS_SUPPORT_KILLPOINTHANDLE_H
#define VELA_TESTS_SUPPORT_KILLPOINTHANDLE_H

// Test support: kill points. A handle decorator that counts every CIM
// operation (request) made through it and, as the environment of the process
// says, signals the process itself right after a chosen one, so that a test
// can cut a program at every request it makes, over any transport.
//
// Environment, read once per process:
//   VELA_KILL_AFTER_REQUEST=k[,k2...]  raise the signal right after the k-th
//                                      request has returned (or thrown);
//                                      k=0: before the first one starts
//   VELA_KILL_SIGNAL=KILL|INT|TERM     the signal raised (default KILL)
//   VELA_COUNT_REQUESTS=FILE           at exit, write the number of
//                                      requests made (decimal, one line)
// Transaction calls (begin, commit, rollback, inTransaction) are forwarded and
// not counted: they are not requests. Requests are counted over the whole
// process, across every handle decorated with the same KillPoints.
//
// How to cut a command at every request (tests/policyctl/KillPointTest.cc):
//   1. run it once with VELA_COUNT_REQUESTS=FILE on a copy of the store: N;
//   2. for k in 0..N, on a fresh copy, run it with VELA_KILL_AFTER_REQUEST=k:
//      it dies of SIGKILL after request k (k < N); compare the store with
//      the state before and the state after the command.
// policyctl_killpoint (tests/policyctl/KillPointMain.cc) is policyctl with
// every client it opens decorated so: a test for another program does the
// same with its own main and this handle.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <vela/cim/CIMClientHandle.h>

namespace vela_test {

// The count and the plan of one process. Thread-safe.
class KillPoints {
 public:
  // The process's kill points, read from the environment on the first call;
  // that call also arranges for VELA_COUNT_REQUESTS to be written at exit.
  static KillPoints& fromEnvironment();

  // Before a request starts: signals when the plan holds 0 and none was made.
  void beforeRequest();
  // After a request returned or threw: counts it, and signals when its
  // number is in the plan.
  void afterRequest();
  // Requests made so far.
  long requests() const { return m_requests.load(); }

 private:
  KillPoints() = default;

  std::vector<long> m_after;  // the numbers of the requests to signal after
  int m_signal = 0;
  std::string m_countFile;
  std::atomic<long> m_requests{0};
};

// Forwards everything to the handle it wraps; each CIM operation is one
// request of `points`. As thread-safe as the inner handle.
class KillPointHandle : public cim::CIMClientHandle {
 public:
  // Requires: `inner` is not null; `points` outlives the handle.
  KillPointHandle(std::shared_ptr<cim::CIMClientHandle> inner, KillPoints& points)
      : m_inner(std::move(inner)), m_points(points) {}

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

 private:
  // Runs `request` as one counted request.
  template <class F>
  auto counted(F request) -> decltype(request());

  std::shared_ptr<cim::CIMClientHandle> m_inner;
  KillPoints& m_points;
};

}  // namespace vela_test

#endif
