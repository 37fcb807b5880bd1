#include "InterruptDeferral.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "Failure.h"

namespace policyctl {
namespace {

// The state the handler reads and writes: a lock-free atomic, which any
// thread may read too, and a buffer filled before the handlers are
// installed and left alone while they are.
std::atomic<int> g_pending{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler needs a lock-free flag");
char g_againLine[1024];
std::size_t g_againLength = 0;

// The deferrals that exist, and the handlers the first one replaced.
std::mutex g_mutex;
int g_holders = 0;                               // guarded by g_mutex
struct sigaction g_previousInt, g_previousTerm;  // guarded by g_mutex

extern "C" void onDeferredSignal(int signal) {
  int none = 0;
  if (g_pending.compare_exchange_strong(none, signal)) return;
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
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_holders > 0) {
    const int signal = g_pending.load();
    if (signal != 0) throw Failure(statusFor(signal), "interrupted before " + what + " began");
    ++g_holders;
    m_installed = true;
    return;
  }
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
  ++g_holders;
  m_installed = true;
}

InterruptDeferral::~InterruptDeferral() { restore(); }

void InterruptDeferral::restore() {
  if (!m_installed) return;
  m_installed = false;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (--g_holders > 0) return;
  sigaction(SIGINT, &g_previousInt, nullptr);
  sigaction(SIGTERM, &g_previousTerm, nullptr);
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
