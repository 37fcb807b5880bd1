/*
 * Finds which rule, member and association classes a namespace lacks by enumerating the instance
 * names of each, and words the gaps as one message, which requirePolicyClasses throws before a
 * command writes.
 */
#include "PolicyClasses.h"

#include <vela/cim/Exception.h>

#include "Failure.h"
#include "Table.h"

namespace policyctl {

std::vector<std::string> missingPolicyClasses(cim::CIMClient& client) {
  static const char* const kClasses[] = {kRuleClass, kConditionClass, kActionClass,
                                         kConditionAssociationClass, kActionAssociationClass};
  std::vector<std::string> missing;
  for (const char* name : kClasses) {
    try {
      client.enumInstanceNamesE(name);
    } catch (const cim::CIMException& e) {
      // Only an undeclared class counts as missing: a declared class without instances enumerates
      // normally, and other errors go to the caller.
      if (e.getErrNo() != cim::CIM_ERR_INVALID_CLASS) throw;
      missing.push_back(name);
    }
  }
  return missing;
}

std::string lacksClasses(cim::CIMClient& client, const std::vector<std::string>& missing) {
  return "namespace " + client.getNameSpace().toStdString() + " lacks the policy classes " +
         joined(missing) + ": load the policy schema (vela-policy.mof) into it";
}

void requirePolicyClasses(cim::CIMClient& client) {
  const std::vector<std::string> missing = missingPolicyClasses(client);
  if (!missing.empty()) throw Failure(ExitStatus::kServer, lacksClasses(client, missing));
}

}  // namespace policyctl
