#include "InterruptDeferral.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "Failure.h"

namespace policyctl {
namespace {

// The state the handler reads and writes: only sig_atomic_t flags and a
// buffer filled before the handlers are installed.
volatile sig_atomic_t g_pending = 0;
char g_againLine[1024];
std::size_t g_againLength = 0;
struct sigaction g_previousInt, g_previousTerm;

extern "C" void onDeferredSignal(int signal) {
  if (g_pending == 0) {
    g_pending = signal;
    return;
  }
  // The second one: the user insists. Say what is left undone and end as the
  // signal would have, without returning to the work.
  if (write(STDERR_FILENO, g_againLine, g_againLength) < 0) {
    // Nothing more can be said: the process ends all the same.
  }
  struct sigaction fallback;
  std::memset(&fallback, 0, sizeof fallback);
  fallback.sa_handler = SIG_DFL;
  sigaction(signal, &fallback, nullptr);
  raise(signal);
}

ExitStatus statusFor(int signal) {
  return signal == SIGTERM ? ExitStatus::kTerminated : ExitStatus::kInterrupted;
}

}  // namespace

InterruptDeferral::InterruptDeferral(const std::string& what) : m_what(what) {
  const std::string line = "policyctl: interrupted again; " + what + " did not complete\n";
  g_againLength = std::min(line.size(), sizeof g_againLine);
  std::memcpy(g_againLine, line.data(), g_againLength);
  g_pending = 0;

  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = onDeferredSignal;
  // The work's system calls go on after the handler (SA_RESTART), and a
  // second signal of either kind waits until the handler has returned.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  sigaction(SIGINT, &action, &g_previousInt);
  sigaction(SIGTERM, &action, &g_previousTerm);
  m_installed = true;
}

InterruptDeferral::~InterruptDeferral() { restore(); }

void InterruptDeferral::restore() {
  if (!m_installed) return;
  sigaction(SIGINT, &g_previousInt, nullptr);
  sigaction(SIGTERM, &g_previousTerm, nullptr);
  m_installed = false;
}

int InterruptDeferral::pending() const { return g_pending; }

void InterruptDeferral::finish() {
  restore();
  const int signal = g_pending;
  if (signal != 0) throw Failure(statusFor(signal), "interrupted; " + m_what + " completed");
}

void InterruptDeferral::failed(const std::string& reason) {
  restore();
  const int signal = g_pending;
  if (signal != 0) {
    throw Failure(statusFor(signal), "interrupted; " + m_what + " did not complete: " + reason);
  }
}

}  // namespace policyctl
