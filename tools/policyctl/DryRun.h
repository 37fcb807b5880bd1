#ifndef POLICYCTL_DRYRUN_H
#define POLICYCTL_DRYRUN_H

#include <functional>
#include <ostream>
#include <vector>

#include "Context.h"
#include "GlobalOptions.h"
#include "WriteRecorder.h"

namespace policyctl {

// Runs `command` as it would run on `context`'s server, but against a copy
// of the server's policy objects in a fresh memory: repository, and prints
// the writes it sent there (printWrites) instead of its own output. The
// server receives only reads: one EnumerateInstances of each policy class
// (the computer system, rules, conditions, actions and both associations)
// for the copy.
//
// The copy holds every instance of those classes, so the command finds on
// it what it would find on the server (members no association names, a
// rename's remains, the first computer system) and sends the same writes,
// with the keys the server would see, as long as nobody else writes in
// between and the server's classes declare the keys as the policy schema
// (locateSchema) does.
//
// Throws: what the command throws on the copy; what the client throws while
// copying; Failure kRepository when the schema cannot be found.
void runDryRun(Context& context, const std::function<void(Context&)>& command);

// The writes, in order: for people, one line per write ("CreateInstance
// Class.Key=value,...") with one indented line per property written, then a
// closing line saying that nothing was sent; or the JSON object {"dryRun":
// true, "writes": [{"operation", "class", "keys": {name: value},
// "properties": {name: value}}]}, values as JSON: strings as textToJson,
// integers as numbers, booleans, NULL as null, references as {"class",
// "keys"}.
void printWrites(std::ostream& out, OutputFormat format, const std::vector<RecordedWrite>& writes);

}  // namespace policyctl

#endif
