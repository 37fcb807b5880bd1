#ifndef VELA_TESTS_PERSISTENCE_POLICYSTORE_H
#define VELA_TESTS_PERSISTENCE_POLICYSTORE_H

// The smallest world a persistence test needs: a fresh repository holding the
// policy schema and one computer system, reached through a recording,
// fault-injecting handle; plus readable summaries of the traffic and of a
// rule's in-memory state.

#include <memory>
#include <string>
#include <vector>

#include <vela/cim/CIMClient.h>
#include <vela/policy/PolicyRule.h>

#include <gtest/gtest.h>

#include "PolicyRepository.h"
#include "RecordingHandle.h"

namespace persistence_test {

constexpr const char* kNameSpace = vela_test::kPolicyNameSpace;
constexpr const char kHost[] = "host1";

// Where the repository is: in process, or behind vela-cimserver on loopback,
// reached over CIM-XML and HTTP. The same suites run on both.
enum class Backend { Embedded, Http };
std::string backendName(const ::testing::TestParamInfo<Backend>& info);

// Runs each case of the parameterised suite `Suite` (a
// ::testing::TestWithParam<Backend>) on both backends.
#define VELA_ON_EVERY_BACKEND(Suite)                                                           \
  INSTANTIATE_TEST_SUITE_P(                                                                    \
      Backends, Suite,                                                                         \
      ::testing::Values(persistence_test::Backend::Embedded, persistence_test::Backend::Http), \
      persistence_test::backendName)

class PolicyStore {
 public:
  // A fresh memory: repository with one computer system named kHost.
  explicit PolicyStore(Backend backend = Backend::Embedded);

  // Through the recorder: what the library under test uses.
  cim::CIMClient& client() { return *m_client; }
  // Straight to the repository, unrecorded: for setting up and inspecting.
  cim::CIMClient& direct() { return *m_direct; }
  vela_test::RecordingHandle& recorder() { return *m_recorder; }

  // Every instance of the six policy classes, one sorted line each.
  std::vector<std::string> contents();
  // The recorded calls as "op Class" lines (op: create, get, modify, delete,
  // names, enum; Class: System, Rule, Condition, Action, ConditionAssoc,
  // ActionAssoc), in order.
  std::vector<std::string> traffic() const;

 private:
  // Declared first, destroyed last: the clients close their connections
  // before the server stops.
  vela_test::PolicyRepository m_repository;
  std::shared_ptr<vela_test::RecordingHandle> m_recorder;
  std::unique_ptr<cim::CIMClient> m_client;
  std::unique_ptr<cim::CIMClient> m_direct;
};

// Every instance of the six policy classes reachable through `client`, one
// sorted line each (what PolicyStore::contents() shows).
std::vector<std::string> policyContents(cim::CIMClient& client);
// The short name of a policy schema class used by traffic().
std::string shortClass(const cim::String& className);
// The property names of `instance`, in its order.
std::vector<std::string> propertyNames(const cim::CIMInstance& instance);
// Every field and flag of the rule and of its members (m_recreated aside),
// as text: two rules with equal text hold the same state.
std::string ruleState(const PolicyRule& rule);

}  // namespace persistence_test

#endif
