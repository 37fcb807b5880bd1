#include "FanOut.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <iostream>
#include <mutex>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

#include "Context.h"
#include "ErrorMapping.h"
#include "Failure.h"
#include "HostResults.h"
#include "InterruptDeferral.h"
#include "Inventory.h"

namespace policyctl {
namespace {

using Clock = std::chrono::steady_clock;

// Writes what a host's command wrote to standard error (warnings, --debug
// traces), each line prefixed with the host, whole lines from one host at a
// time.
void relayDiagnostics(const std::string& host, const std::string& text) {
  if (text.empty()) return;
  static std::mutex lock;
  std::istringstream lines(text);
  std::ostringstream prefixed;
  for (std::string line; std::getline(lines, line);) prefixed << host << ": " << line << '\n';
  std::lock_guard<std::mutex> hold(lock);
  std::cerr << prefixed.str() << std::flush;
}

// Runs `command` on `host` alone, as policyctl --url would, but with its
// output and failure kept in the result instead of printed.
HostResult runOnHost(const CommandRegistry::Command& command, const InventoryHost& host) {
  const Clock::time_point start = Clock::now();
  HostResult result;
  result.ran = true;
  std::ostringstream out;
  std::ostringstream err;
  {
    Context context(host.options, out, err);
    try {
      CommandRegistry::run(command, context);
    } catch (...) {
      const Failure failure = describeFailure(std::current_exception(), context.password());
      result.status = failure.status();
      result.error = failure.what();
    }
    result.output = redact(out.str(), context.password());
    relayDiagnostics(host.name, redact(err.str(), context.password()));
  }
  result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return result;
}

// The line "policyctl: 12/50 hosts done, 1 failed" kept up to date on a
// terminal, and nothing at all elsewhere.
class ProgressLine {
 public:
  explicit ProgressLine(std::ostream& err) : m_err(err), m_onTerminal(isatty(STDERR_FILENO)) {}
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void show(std::size_t done, std::size_t all, std::size_t failed) {
    if (!m_onTerminal) return;
    m_err << "\rpolicyctl: " << done << "/" << all << " hosts done, " << failed << " failed\033[K"
          << std::flush;
    m_shown = true;
  }
  void erase() {
    if (m_shown) m_err << "\r\033[K" << std::flush;
    m_shown = false;
  }

 private:
  std::ostream& m_err;
  const bool m_onTerminal;
  bool m_shown = false;
};

// The hosts and what became of them, shared by the workers and the thread
// that reports progress.
class Run {
 public:
  Run(const CommandRegistry::Command& command, const std::vector<InventoryHost>& hosts,
      const InterruptDeferral& interrupts)
      : m_command(command), m_hosts(hosts), m_interrupts(interrupts), m_results(hosts.size()) {}

  // Takes hosts until none is left or a signal came. Never throws.
  void work() {
    for (;;) {
      std::size_t index;
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_next == m_hosts.size() || m_interrupts.pending() != 0) break;
        index = m_next++;
      }
      HostResult result;
      try {
        result = runOnHost(m_command, m_hosts[index]);
      } catch (...) {
        result.ran = true;
        result.status = ExitStatus::kInternal;
        result.error = "out of memory";
      }
      std::lock_guard<std::mutex> lock(m_mutex);
      if (!result.succeeded()) ++m_failed;
      m_results[index] = std::move(result);
      ++m_done;
      m_changed.notify_all();
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    --m_workers;
    m_changed.notify_all();
  }

  // Runs work() on up to `parallel` threads, showing progress until all
  // have ended.
  void runOn(int parallel, ProgressLine& progress) {
    progress.show(0, m_hosts.size(), 0);
    const std::size_t wanted = std::min<std::size_t>(parallel, m_hosts.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < wanted; ++i) {
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_workers;
      }
      try {
        threads.emplace_back(&Run::work, this);
      } catch (const std::system_error&) {
        // No more threads to be had: the ones running take every host.
        std::lock_guard<std::mutex> lock(m_mutex);
        --m_workers;
        break;
      }
    }
    if (threads.empty()) {
      ++m_workers;
      work();
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    std::size_t shown = 0;
    while (m_workers > 0) {
      if (m_done != shown) {
        shown = m_done;
        const std::size_t failed = m_failed;
        // Written without the lock: a slow terminal holds up no host.
        lock.unlock();
        progress.show(shown, m_hosts.size(), failed);
        lock.lock();
        continue;
      }
      m_changed.wait(lock);
    }
    lock.unlock();
    for (std::thread& t : threads) t.join();
    progress.erase();
  }

  const std::vector<HostResult>& results() const { return m_results; }
  std::size_t failed() const { return m_failed; }

 private:
  const CommandRegistry::Command& m_command;
  const std::vector<InventoryHost>& m_hosts;
  const InterruptDeferral& m_interrupts;

  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<HostResult> m_results;  // guarded by m_mutex while workers run
  std::size_t m_next = 0;             // guarded by m_mutex
  std::size_t m_done = 0;             // guarded by m_mutex
  std::size_t m_failed = 0;           // guarded by m_mutex
  int m_workers = 0;                  // guarded by m_mutex
};

}  // namespace

void addFanOutOptions(CLI::App& app, FanOutOptions& fanOut) {
  fanOut.hostsOption =
      app.add_option("--hosts", fanOut.hostsFile,
                     "Run the command on every CIMOM of this inventory (- for standard input): "
                     "one URL a line, see the README")
          ->type_name("FILE|-");
  app.add_option(
         "--parallel", fanOut.parallel,
         "With --hosts: how many hosts at once (default " + std::to_string(kDefaultParallel) + ")")
      ->check(CLI::Range(1, 1024))
      ->needs(fanOut.hostsOption);
  fanOut.hostsOption->excludes(app.get_option("--url"));
}

int runOnHosts(const CommandRegistry::Command& command, const GlobalOptions& options,
               const FanOutOptions& fanOut, std::ostream& out, std::ostream& err) {
  std::vector<InventoryHost> hosts;
  try {
    hosts = readInventory(fanOut.hostsFile, options);
  } catch (const Failure& failure) {
    err << "policyctl: " << failure.what() << '\n';
    return toInt(failure.status());
  }
  InterruptDeferral interrupts("the commands still running on their hosts");
  Run run(command, hosts, interrupts);
  ProgressLine progress(err);
  run.runOn(fanOut.parallel, progress);

  printHostResults(out, options.output, hosts, run.results(), options.nameSpace);
  out.flush();
  const std::size_t notRun = std::count_if(run.results().begin(), run.results().end(),
                                           [](const HostResult& r) { return !r.ran; });
  try {
    interrupts.finish();
  } catch (const Failure& failure) {
    err << "policyctl: interrupted; " << notRun << " of " << hosts.size() << " hosts not run\n";
    return toInt(failure.status());
  }
  if (run.failed() == 0) return toInt(ExitStatus::kOk);
  err << "policyctl: the command failed on " << run.failed() << " of " << hosts.size()
      << " hosts\n";
  return toInt(ExitStatus::kSomeHostsFailed);
}

}  // namespace policyctl
