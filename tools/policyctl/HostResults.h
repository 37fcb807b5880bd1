#ifndef POLICYCTL_HOSTRESULTS_H
#define POLICYCTL_HOSTRESULTS_H

#include <ostream>
#include <string>
#include <vector>

#include "ExitStatus.h"
#include "GlobalOptions.h"
#include "Inventory.h"

namespace policyctl {

// What one command did on one host of an inventory.
struct HostResult {
  // False for a host never started (the run was interrupted first).
  bool ran = false;
  ExitStatus status = ExitStatus::kOk;
  // The failure as policyctl alone would print it, without "policyctl: ";
  // empty on success. Never holds a password.
  std::string error;
  // What the command wrote to standard output, scrubbed of the password.
  std::string output;
  // From the start of the command on this host to the close of its
  // connection.
  double seconds = 0;

  bool succeeded() const { return ran && status == ExitStatus::kOk; }
};

// The results of one command on `hosts` (results[i] for hosts[i]), in the
// inventory's order.
//
// kTable: first, for each host whose output is more than one line, that
// output under a line "== HOST ==", then one table of a row per host
// (HOST, RESULT, TIME, DETAIL), then "N of M hosts succeeded." and, when any
// failed, how many failed or did not run. DETAIL is the error of a failed
// host, else its one line of output. HOST is the inventory's URL, followed
// by its namespace when that is not `defaultNamespace`.
//
// kJson: one line, {"hosts": [{"host", "line", "namespace", "ran", "ok",
// "exitStatus", "outcome", "error", "elapsedSeconds", "output"}],
// "succeeded", "failed", "notRun"}: "output" is the command's JSON document
// (null when it wrote none; a host whose output is not JSON has it as a
// string in "outputText" instead), "error" null on success, "exitStatus"
// null for a host not run.
// Requires: results.size() == hosts.size().
void printHostResults(std::ostream& out, OutputFormat format,
                      const std::vector<InventoryHost>& hosts,
                      const std::vector<HostResult>& results, const std::string& defaultNamespace);

// "ok", "connection", "authentication"...: the class of `status`, as the
// results name it.
const char* outcomeName(ExitStatus status);

}  // namespace policyctl

#endif
