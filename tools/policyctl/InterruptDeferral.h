#ifndef POLICYCTL_INTERRUPTDEFERRAL_H
#define POLICYCTL_INTERRUPTDEFERRAL_H

#include <string>

namespace policyctl {

// Holds SIGINT and SIGTERM back while a piece of work that must not be cut
// runs: a commit over HTTP, whose requests have no transaction around them,
// so that ending the process halfway would leave a rule half written.
//
// While one exists, the first SIGINT or SIGTERM is noted and the work goes
// on; finish() then reports it. A second one ends the process at once, after
// one line on standard error saying that `what` did not complete. The
// handler is async-signal-safe: it sets a sig_atomic_t, and on the second
// signal only write(2)s a line prepared beforehand, restores the default
// action and raises the signal again, so that the parent sees the process
// ended by it.
//
// Thread-safe: deferrals may overlap, in one thread or several (policyctl
// --hosts holds one over all its hosts, and each host's commit holds its
// own). The first one installs the handlers and prepares the line of the
// second signal from its `what`; the last one to end restores the handlers.
// A signal noted while any of them exists is seen by all of them.
class InterruptDeferral {
 public:
  // Installs the handlers, unless another deferral holds them. `what` names
  // the work, e.g. `the commit of rule "web"`; the messages say
  // "interrupted; <what> completed" (finish) or "<what> did not complete".
  // Throws: Failure kInterrupted or kTerminated "interrupted before <what>
  // began" when another deferral exists and a signal came meanwhile: work
  // that has not begun is not begun after an interruption.
  explicit InterruptDeferral(const std::string& what);
  // Restores the handlers that were in place before.
  ~InterruptDeferral();
  InterruptDeferral(const InterruptDeferral&) = delete;
  InterruptDeferral& operator=(const InterruptDeferral&) = delete;

  // The signal received so far (SIGINT or SIGTERM), 0 when none.
  int pending() const;
  // After the work completed: restores the handlers, and when a signal came
  // meanwhile throws Failure kInterrupted (SIGINT) or kTerminated (SIGTERM)
  // "interrupted; <what> completed".
  void finish();
  // After the work failed with `reason`: when a signal came meanwhile,
  // throws Failure kInterrupted or kTerminated "interrupted; <what> did not
  // complete: <reason>"; otherwise returns (the caller rethrows the failure).
  void failed(const std::string& reason);

 private:
  void restore();

  std::string m_what;
  bool m_installed = false;
};

}  // namespace policyctl

#endif
