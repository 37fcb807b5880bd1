#ifndef POLICYCTL_INVENTORY_H
#define POLICYCTL_INVENTORY_H

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

#include "GlobalOptions.h"

namespace policyctl {

// One CIMOM named by an inventory (--hosts), with the options a command
// run on it uses.
struct InventoryHost {
  // The line of the inventory that names it (from 1).
  std::size_t line = 0;
  // The URL as the inventory gives it (never with a password): how results
  // name the host.
  std::string name;
  // The global options with this host's url, namespace, password file, CA
  // file and timeout.
  GlobalOptions options;
};

// The hosts of an inventory, in its order. Each line is one of:
//   - blank, or a comment: `#` at the start of a line or after a blank
//     begins one, to the end of the line;
//   - a host: an http:// or https:// URL, optionally with a user
//     (http://user@host:port), then settings for this host alone;
//   - settings alone: they become the defaults of every host after them,
//     until another settings line changes them.
// A setting is NAME=VALUE, without blanks: namespace=NS, password-file=FILE,
// ca-file=FILE, timeout=SECONDS. What neither says is taken from `defaults`
// (the global options). A relative FILE is taken from `baseDirectory` (with
// a trailing slash, or empty for the working directory).
//
// Throws: Failure kUsage "<source>:<line>: <what is wrong>" for a line that
// is no URL nor settings, a URL other than http(s) or holding a password, an
// unknown, repeated or empty setting, a URL with a path, a timeout that is
// not a positive number of seconds (at most a day), a host named twice
// (same URL and namespace); and "<source>: no hosts" when there are none.
// No message repeats a URL.
std::vector<InventoryHost> parseInventory(std::istream& in, const std::string& source,
                                          const GlobalOptions& defaults,
                                          const std::string& baseDirectory);

// The hosts of the inventory in the file at `path`, or on standard input
// when `path` is "-" (relative files then from the working directory).
// Throws: Failure kUsage when the file cannot be read; what parseInventory
// throws.
std::vector<InventoryHost> readInventory(const std::string& path, const GlobalOptions& defaults);

}  // namespace policyctl

#endif
