#ifndef VELA_TESTS_POLICYCTL_STOREDAMAGE_H
#define VELA_TESTS_POLICYCTL_STOREDAMAGE_H

// Debris in a policy store, built straight through a client: what an
// interrupted command (or another client) leaves, since a CIMOM has no
// transactions.

#include <map>
#include <string>

#include <vela/cim/CIMClient.h>
#include <vela/cim/CIMObjectPath.h>

namespace policyctl_test {

enum class Member { kCondition, kAction };

class StoreDamage {
 public:
  explicit StoreDamage(cim::CIMClient& client) : m_client(client) {}

  // The path of the stored rule named `name`. Requires: there is one.
  cim::CIMObjectPath rule(const std::string& name);
  // The path of a stored member named `name` (its name key).
  // Requires: there is one.
  cim::CIMObjectPath member(Member kind, const std::string& name);

  // Creates a member instance under the rule name `ruleName` on `system`
  // (when empty, the system the stored rules name), without an association: a
  // condition compares web01's `name` with `value` (greater than), an action
  // logs when `value` is "true".
  cim::CIMObjectPath addMember(Member kind, const std::string& ruleName, const std::string& name,
                               const std::string& value, const std::string& system = "");
  // Creates the association of `member` to `rule` with GroupNumber (or
  // ActionOrder) `number`.
  cim::CIMObjectPath associate(Member kind, const cim::CIMObjectPath& rule,
                               const cim::CIMObjectPath& member, unsigned short number);
  void remove(const cim::CIMObjectPath& path) { m_client.deleteInstance(path); }

  // `path` with its SystemName key set to `system`.
  static cim::CIMObjectPath onSystem(cim::CIMObjectPath path, const std::string& system);

  // How many instances each policy class holds: "Rule", "Condition",
  // "Action", "ConditionAssoc", "ActionAssoc".
  std::map<std::string, std::size_t> counts();

 private:
  std::string systemName();

  cim::CIMClient& m_client;
};

}  // namespace policyctl_test

#endif
