#ifndef VELA_TESTS_POLICYCTL_STORESNAPSHOT_H
#define VELA_TESTS_POLICYCTL_STORESNAPSHOT_H

// What a store holds of the policy classes, compared before and after a
// command, and the writes a dry run printed played onto such a snapshot:
// a dry run is exact when its writes turn the store before a real run into
// the store after it.

#include <vela/cim/CIMClient.h>

#include <map>
#include <string>

namespace policyctl_test {

// Instance (its class and keys, key order aside) -> its non-key properties,
// each as its value's text.
using Snapshot = std::map<std::string, std::map<std::string, std::string>>;

// Every instance of the six policy classes in `client`'s namespace.
Snapshot snapshotOf(cim::CIMClient& client);

// `before` with the writes of a dry run's JSON output ({"dryRun": true,
// "writes": [...]}) played onto it in order. A write that cannot apply (a
// create of a stored path, a modify or delete of an absent one) fails the
// current test.
Snapshot played(Snapshot before, const std::string& dryRunJson);

// The operation names of the writes of a dry run's JSON output, in order.
std::vector<std::string> writeOperations(const std::string& dryRunJson);

}  // namespace policyctl_test

#endif
