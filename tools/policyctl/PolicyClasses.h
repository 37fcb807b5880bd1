#ifndef POLICYCTL_POLICYCLASSES_H
#define POLICYCTL_POLICYCLASSES_H

#include <string>
#include <vector>

#include <vela/cim/CIMClient.h>
#include <vela/policy/SchemaNames.h>

namespace policyctl {

// The classes of the policy schema the tool reads and writes.
using schema::kActionAssociationClass;
using schema::kActionClass;
using schema::kComputerSystemClass;
using schema::kConditionAssociationClass;
using schema::kConditionClass;
using schema::kRuleClass;

// The rule, member and association classes that the client's namespace does
// not declare, in the order above; empty when it declares them all. One
// enumeration of instance names per class.
// Throws: what the client throws, other than CIM_ERR_INVALID_CLASS.
std::vector<std::string> missingPolicyClasses(cim::CIMClient& client);

// Before anything is written: a namespace with only part of the schema would
// take the rule and refuse its members, leaving a rule that cannot be loaded.
// Throws: Failure kServer naming the namespace and every missing class;
// what missingPolicyClasses throws.
void requirePolicyClasses(cim::CIMClient& client);

// The line that says `missing` (not empty) are absent from the namespace of
// `client`, and how to mend it.
std::string lacksClasses(cim::CIMClient& client, const std::vector<std::string>& missing);

}  // namespace policyctl

#endif
