// Faults on the wire at each server call of a commit in turn: the caller
// gets an exception that says what happened, and one more commit with the
// wire healed converges to what a single fault-free commit leaves, on the
// server and in memory: no edit lost, none applied twice.

#include <gtest/gtest.h>

#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include <vela/cim/Exception.h>
#include <vela/policy/PolicyRule.h>

#include "CommitScenarios.h"
#include "PolicyStore.h"
#include "ReliabilitySupport.h"
#include "WireStore.h"

namespace reliability_test {
namespace {

using cim::CIMXMLParseException;
using cim::TransportException;
using persistence_test::Outcome;
using persistence_test::Scenario;

// What the caller must be told about one fault.
struct FaultCase {
  WireFault fault;
  bool parseError;                // a CIMXMLParseException; otherwise a TransportException...
  // Not compared when parseError is set, so the value in the kGarbageBody row has no effect.
  TransportException::Kind kind;  // ...of this kind
  const char* says;               // a part of what()
};

// The two resets share one text: the caller sees a lost connection either way and can't tell
// whether the server acted on the request. The "300 ms" in the slow row has to follow
// WireStore::kRequestTimeoutMs.
const FaultCase kFaultCases[] = {
    {WireFault::kRefused, false, TransportException::CONNECTION, "could not connect"},
    {WireFault::kResetBeforeRequest, false, TransportException::CONNECTION, "none of it arrived"},
    {WireFault::kResetAfterReply, false, TransportException::CONNECTION, "none of it arrived"},
    {WireFault::kCutReply, false, TransportException::CONNECTION, "the reply was cut short"},
    {WireFault::kSlowReply, false, TransportException::TIMEOUT, "no complete reply within 300 ms"},
    {WireFault::kGarbageReply, false, TransportException::PROTOCOL, "bad HTTP reply"},
    {WireFault::kGarbageBody, true, TransportException::PROTOCOL, "CIM-XML: malformed XML"},
};

// The CIM operation name of a recorded call, as messages give it.
std::string operationName(const std::string& recorded) {
  static const std::map<std::string, std::string> names = {
      {"createInstance", "CreateInstance"},
      {"getInstance", "GetInstance"},
      {"modifyInstance", "ModifyInstance"},
      {"deleteInstance", "DeleteInstance"},
      {"enumInstanceNames", "EnumerateInstanceNames"},
      {"enumInstances", "EnumerateInstances"}};
  // An operation missing from the table makes at() throw std::out_of_range, so a newly recorded
  // call fails the test instead of being compared with an empty name.
  return names.at(recorded);
}

// Checks that `thrown` is what `c` promises, for the failed call `operation`
// to `where`.
void expectTold(const FaultCase& c, const std::exception& thrown, const std::string& operation,
                const std::string& where) {
  const std::string what = thrown.what();
  if (c.parseError) {
    EXPECT_NE(dynamic_cast<const CIMXMLParseException*>(&thrown), nullptr) << what;
  } else {
    const auto* transport = dynamic_cast<const TransportException*>(&thrown);
    // ASSERT returns from this helper alone; the calling test goes on with its next checks. It has
    // to come before the dereference of `transport` below.
    ASSERT_NE(transport, nullptr) << what;
    EXPECT_EQ(transport->getKind(), c.kind) << what;
  }
  EXPECT_EQ(what.rfind(operation + " at " + where + ":", 0), 0u) << what;
  EXPECT_NE(what.find(c.says), std::string::npos) << what;
}

// Test names and failure messages show the fault, not the bytes of the case.
void PrintTo(const FaultCase& c, std::ostream* out) { *out << faultName(c.fault); }

class WireFaultTest : public ::testing::TestWithParam<FaultCase> {};

// GoogleTest accepts only letters, digits and underscores in parameter names, so spaces are
// dropped and the character after one is capitalised: "cut reply" would become "CutReply". Other
// punctuation is dropped without capitalising what follows.
std::string faultCaseName(const ::testing::TestParamInfo<FaultCase>& info) {
  std::string name;
  bool upper = true;
  for (const char* p = faultName(info.param.fault); *p != '\0'; ++p) {
    if (*p == ' ') {
      upper = true;
    } else if (std::isalnum(static_cast<unsigned char>(*p))) {
      name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*p))) : *p;
      upper = false;
    }
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Faults, WireFaultTest, ::testing::ValuesIn(kFaultCases), faultCaseName);

// For each scenario, a fault-free run first tells how many calls the commit makes and what it
// leaves behind. Then the commit is run once per call k in a new world, with the fault placed on
// that call, and committed again with the wire healed. With 5 calls that makes 5 worlds, each
// broken at a different point.
TEST_P(WireFaultTest, EveryCallOfEveryCommitScenarioFailsClearlyAndTheNextCommitConverges) {
  const FaultCase& c = GetParam();
  std::ostringstream table;
  for (const Scenario& scenario : persistence_test::commitScenarios()) {
    SCOPED_TRACE(scenario.name);
    const Outcome expected = faultFreeCommit(scenario, persistence_test::Backend::Http);
    std::size_t converged = 0;
    for (std::size_t k = 1; k <= expected.calls; ++k) {
      SCOPED_TRACE(std::string(faultName(c.fault)) + " at call " + std::to_string(k) + " of " +
                   std::to_string(expected.calls));
      // A new server, proxy and client for each k, so that nothing left by one broken commit can
      // help or disturb the next.
      WireStore store;
      std::unique_ptr<PolicyRule> rule = scenario.prepare(store.direct(), store.client());
      // Preparing the rule may already have gone through the recorded client; those calls must not
      // count towards k.
      store.recorder().clearCalls();
      // The proxy counts requests from its start, so k is added to what it has already seen: after
      // 4 requests of preparation, k = 2 arms request 6.
      store.proxy().armAt(store.proxy().requests() + k, c.fault);
      try {
        rule->CommitRuleObject(&store.client());
        ADD_FAILURE() << "the commit did not fail";
      } catch (const std::exception& e) {
        // The last recorded call is read below, and back() on an empty vector is undefined.
        ASSERT_FALSE(store.recorder().calls().empty());
        // Exactly k calls means that the commit stopped at the one that failed and tried nothing
        // after it.
        EXPECT_EQ(store.recorder().calls().size(), k);
        expectTold(c, e, operationName(store.recorder().calls().back().operation),
                   store.proxyUrl());
      }
      // Without this, a fault that was never triggered could pass for one that was handled.
      EXPECT_TRUE(store.proxy().fired());

      store.proxy().disarm();
      // Stays false if the second commit throws, so that the run is not counted as converged.
      bool committed = false;
      try {
        // The same rule object is committed again: what it remembers of the broken commit is what
        // must lead it to the right end state.
        committed = rule->CommitRuleObject(&store.client());
      } catch (const std::exception& e) {
        ADD_FAILURE() << "the commit after the fault threw: " << e.what();
      }
      EXPECT_TRUE(committed);
      const std::vector<std::string> contents = store.contents();
      const std::string state = persistence_test::ruleState(*rule);
      EXPECT_EQ(contents, expected.contents);
      EXPECT_EQ(state, expected.state);
      // The EXPECTs above report a mismatch but give no result to count, so the comparison is
      // repeated for the table's "converged n/calls" column.
      if (committed && contents == expected.contents && state == expected.state) ++converged;
    }
    table << std::left << std::setw(36) << faultName(c.fault) << std::setw(32) << scenario.name
          << "calls 1.." << std::setw(4) << expected.calls << "converged " << converged << "/"
          << expected.calls << "\n";
  }
  std::cout << table.str();
}

}  // namespace
}  // namespace reliability_test

namespace reliability_test {
namespace {

std::size_t ruleInstances(const std::vector<std::string>& contents) {
  std::size_t n = 0;
  for (const std::string& line : contents) {
    // The class name has to stand before the " => " of the line, so a rule path that appears only
    // after it is not counted. In a line without " => " the second find gives npos, the largest
    // value, and the name alone decides.
    if (line.find(":Vantrel_PraxetPolicyRule.") != std::string::npos &&
        line.find(":Vantrel_PraxetPolicyRule.") < line.find(" => ")) {
      ++n;
    }
  }
  return n;
}

// The reply to the create is lost after the server has carried it out, so server and client
// disagree: the instance exists while the rule still believes it must create it. The next commit
// has to settle this without leaving a second instance.
TEST(WireAdoptionTest, ACreateWhoseReplyWasLostIsSentOnceAndAdoptedByTheNextCommit) {
  WireStore store;
  PolicyRule rule("web");
  rule.SetName("load", false);
  // Call 1 looks up the computer system, call 2 creates the rule instance.
  const std::size_t create = store.proxy().requests() + 2;
  store.proxy().armAt(create, WireFault::kResetAfterReply);
  EXPECT_THROW(rule.CommitRuleObject(&store.client()), TransportException);
  // The proxy's count also shows a repeat made below the recorder, inside the HTTP handle. If
  // nothing was sent before, the count must stay at 2.
  EXPECT_EQ(store.proxy().requests(), create) << "the create was sent again";
  EXPECT_EQ(ruleInstances(store.contents()), 1u);
  // Still set after the failure, which is why the next commit tries the create again.
  EXPECT_TRUE(rule.m_needsCreate);

  store.proxy().disarm();
  store.recorder().clearCalls();
  ASSERT_TRUE(rule.CommitRuleObject(&store.client()));
  const std::vector<vela_test::RecordedCall>& calls = store.recorder().calls();
  // Guards the indexing of calls[1] and calls[2] below.
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[1].operation, "createInstance");  // refused: CIM_ERR_ALREADY_EXISTS
  // After the refusal the commit lists the rule names to find the instance that is already there.
  EXPECT_EQ(calls[2].operation, "enumInstanceNames");
  EXPECT_TRUE(calls[2].className.equalsIgnoreCase("Vantrel_PraxetPolicyRule"));
  EXPECT_EQ(ruleInstances(store.contents()), 1u);
  EXPECT_TRUE(rule.m_isStored);
  EXPECT_FALSE(rule.m_needsCreate);
}

}  // namespace
}  // namespace reliability_test
