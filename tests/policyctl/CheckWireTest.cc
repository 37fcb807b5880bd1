// policyctl check between policyctl and vela-cimserver, through a proxy
// that counts the requests and can cut one: the check costs one enumeration
// per policy class and the repair one request per step; and check --repair
// cut off at one request (the connection reset before the request reaches
// the server, or after the server carried it out and before its answer came
// back) is finished by the next run: the store ends as an uncut repair
// leaves it, and check finds nothing.
//
// By default the cut comes after each write of the repair has been carried
// out (the answer lost); VELA_LONG=1 cuts every request of the run, reads
// included, both ways.

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CimServerProcess.h"
#include "FaultProxy.h"
#include "PolicyctlFixture.h"
#include "StoreDamage.h"

namespace policyctl_test {
namespace {

using vela_test::FaultProxy;
using vela_test::WireFault;

// The policy classes the check enumerates before it repairs anything.
constexpr std::size_t kCheckReads = 5;
// The writes that repair the debris of startDamagedStore: two dangling
// associations, one member of no rule, a duplicate (member and
// association), one adoption.
constexpr std::size_t kRepairWrites = 6;

struct EndState {
  std::string rules;
  std::string dbidle;
  std::map<std::string, std::size_t> counts;
  bool operator==(const EndState& o) const {
    return rules == o.rules && dbidle == o.dbidle && counts == o.counts;
  }
};

void PrintTo(const EndState& s, std::ostream* os) {
  *os << s.rules << s.dbidle;
  for (const auto& [name, count] : s.counts) *os << name << "=" << count << " ";
}

class CheckWireTest : public PolicyctlTest {
 protected:
  void SetUp() override {
    if (!CimServerProcess::available()) GTEST_SKIP() << "vela-cimserver is not part of this build";
    env["VELA_PASSWORD"] = kServerPassword;
  }

  // A new server holding debris of every kind that takes a write to repair:
  // rule webload gone with its condition (two dangling associations, an
  // action of no rule), a duplicate condition and an orphan action in rule
  // dbidle. Runs go through a proxy in front of it.
  void startDamagedStore() {
    m_proxy.reset();
    m_server.reset(new CimServerProcess(scratch.path()));
    ASSERT_GT(m_server->port(), 0) << m_server->startError();
    useUrl(m_server->url("admin"));
    createWebRule();
    ok({"create", "db", "idle"});
    std::unique_ptr<cim::CIMClient> client = m_server->client();
    StoreDamage store(*client);
    store.remove(store.rule("webload"));
    store.remove(store.member(Member::kCondition, "cpu"));
    ok({"add-condition", "dbidle", "cpu", "--instance", "db01", "--variable", "CpuLoad", "--op",
        "<", "--value", "5"});
    const cim::CIMObjectPath twin =
        store.addMember(Member::kCondition, "dbidle", "cpu", "99", "otherhost");
    store.associate(Member::kCondition, store.rule("dbidle"), twin, 3);
    store.addMember(Member::kAction, "dbidle", "page", "true");
    m_proxy.reset(new FaultProxy(m_server->port()));
    useUrl("http://admin@127.0.0.1:" + std::to_string(m_proxy->port()));
  }

  EndState endState() const {
    std::unique_ptr<cim::CIMClient> client = m_server->client();
    return EndState{ok({"rules"}), ok({"show", "dbidle", "--output", "json"}),
                    StoreDamage(*client).counts()};
  }

  std::unique_ptr<CimServerProcess> m_server;
  std::unique_ptr<FaultProxy> m_proxy;
};

TEST_F(CheckWireTest, TheCheckReadsEachClassOnceAndTheRepairWritesEachStepOnce) {
  startDamagedStore();
  std::size_t before = m_proxy->requests();
  EXPECT_EQ(run({"check"}).status, 11);
  EXPECT_EQ(m_proxy->requests() - before, kCheckReads);
  before = m_proxy->requests();
  EXPECT_EQ(run({"check", "--repair"}).status, 11);
  EXPECT_EQ(m_proxy->requests() - before, kCheckReads + kRepairWrites);
}

TEST_F(CheckWireTest, ARepairThatFailsPartWaySaysInJsonWhatWasDone) {
  startDamagedStore();
  // The second write never reaches the server.
  m_proxy->armAt(m_proxy->requests() + kCheckReads + 2, WireFault::kResetBeforeRequest);
  const RunResult r = run({"check", "--repair", "--output", "json"});
  EXPECT_EQ(r.status, 6) << r.err;
  EXPECT_EQ(r.err.rfind("policyctl: connection failed: ", 0), 0u) << r.err;
  const nlohmann::json document = nlohmann::json::parse(r.out);
  EXPECT_EQ(document["repair"], true);
  std::vector<bool> done;
  for (const nlohmann::json& f : document["findings"]) done.push_back(f["done"]);
  EXPECT_EQ(done, std::vector<bool>({true, false, false, false, false})) << r.out;
}

TEST_F(CheckWireTest, ARepairCutOffAtARequestIsFinishedByTheNextRun) {
  startDamagedStore();
  const std::size_t before = m_proxy->requests();
  const RunResult uncut = run({"check", "--repair"});
  ASSERT_EQ(uncut.status, 11) << uncut.err;
  const std::size_t requests = m_proxy->requests() - before;
  ASSERT_EQ(requests, kCheckReads + kRepairWrites) << uncut.out;
  EXPECT_EQ(ok({"check"}), "No problems in namespace root/cimv2.\n");
  const EndState expected = endState();

  const bool longRun = std::getenv("VELA_LONG") != nullptr;
  std::vector<WireFault> faults = {WireFault::kResetAfterReply};
  if (longRun) faults.push_back(WireFault::kResetBeforeRequest);
  for (const WireFault fault : faults) {
    for (std::size_t n = longRun ? 1 : kCheckReads + 1; n <= requests; ++n) {
      SCOPED_TRACE(std::string(vela_test::faultName(fault)) + " at request " + std::to_string(n) +
                   " of " + std::to_string(requests));
      startDamagedStore();
      m_proxy->armAt(m_proxy->requests() + n, fault);
      const RunResult cut = run({"check", "--repair"});
      EXPECT_TRUE(m_proxy->fired());
      EXPECT_TRUE(cut.status == 6 || cut.status == 11) << cut.status << " " << cut.err;
      m_proxy->disarm();
      const RunResult again = run({"check", "--repair"});
      EXPECT_TRUE(again.status == 0 || again.status == 11) << again.status << " " << again.err;
      EXPECT_EQ(ok({"check"}), "No problems in namespace root/cimv2.\n");
      EXPECT_EQ(endState(), expected);
    }
  }
}

}  // namespace
}  // namespace policyctl_test
