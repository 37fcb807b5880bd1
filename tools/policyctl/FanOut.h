#ifndef POLICYCTL_FANOUT_H
#define POLICYCTL_FANOUT_H

#include <ostream>
#include <string>

#include <CLI/CLI.hpp>

#include "CommandRegistry.h"
#include "GlobalOptions.h"

namespace policyctl {

// How many hosts --hosts works on at once unless --parallel says otherwise.
constexpr int kDefaultParallel = 16;

// The options of a run on many CIMOMs: --hosts FILE|- and --parallel N.
struct FanOutOptions {
  std::string hostsFile;
  int parallel = kDefaultParallel;
  CLI::Option* hostsOption = nullptr;

  bool requested() const { return hostsOption && hostsOption->count() > 0; }
};

// Adds --hosts and --parallel to `app`, --hosts excluding --url and
// --parallel needing --hosts. Requires: --url is already an option of `app`.
void addFanOutOptions(CLI::App& app, FanOutOptions& fanOut);

// Runs `command` once on each host of the inventory fanOut.hostsFile, at
// most fanOut.parallel at once, each in a thread of its own with its own
// Context (its own options, output, connection and timeout), then prints
// the results (printHostResults) to `out`. While it runs, and only when
// standard error is a terminal, a progress line on `err` says how many
// hosts are done and how many failed; it is erased before the results
// print.
//
// SIGINT and SIGTERM are held back over the whole run (InterruptDeferral):
// the first one starts no further host nor commit, lets the commits in
// progress finish, and the results show which hosts did not run; a second
// one ends the process at once.
//
// Returns the exit status: 0 when the command succeeded on every host,
// kSomeHostsFailed when it failed on one or more, kUsage for an inventory
// that cannot be used (its error on `err`), kInterrupted or kTerminated
// after a signal.
// Requires: the command line was parsed and its values are not written
// while this runs (every host's run reads them).
int runOnHosts(const CommandRegistry::Command& command, const GlobalOptions& options,
               const FanOutOptions& fanOut, std::ostream& out, std::ostream& err);

}  // namespace policyctl

#endif
