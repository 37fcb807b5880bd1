#ifndef POLICYCTL_SCHEMALOCATOR_H
#define POLICYCTL_SCHEMALOCATOR_H

#include <string>

namespace policyctl {

// The policy schema file to load into a new embedded repository: `override`
// when not empty; else <prefix>/share/vela-policy/vela-policy.mof beside the
// installed executable (<prefix>/bin/policyctl); else the source tree's
// schema/vela-policy.mof, for a build tree.
// Throws: Failure kRepository naming the places looked at when none exists.
std::string locateSchema(const std::string& override);

}  // namespace policyctl

#endif
