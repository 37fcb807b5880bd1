// A commit on a store with transactions is one transaction: of its own, or
// the caller's when one is open. Its writes are kept together; a process that
// dies during it leaves the sqlite: file as it was; a commit whose
// transaction the store cannot keep leaves the store and the rule as before.
// Over a handle without transactions every request stands alone.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include <vela/cim/CIMClient.h>
#include <vela/cim/EmbeddedHandle.h>
#include <vela/cim/ForwardingHandle.h>
#include <vela/policy/PolicyRule.h>

#include "CommitScenarios.h"
#include "PolicyStore.h"

using namespace cim;
using persistence_test::Backend;
using persistence_test::faultFreeCommit;
using persistence_test::Outcome;
using persistence_test::policyContents;
using persistence_test::PolicyStore;
using persistence_test::ruleState;
using persistence_test::Scenario;

namespace {

bool longRun() {
  const char* value = std::getenv("VELA_LONG");
  return value && std::string(value) == "1";
}

// In front of a store's handle: counts the transaction calls, notes whether
// each write runs inside a transaction, and can hide the store's
// transactions or make the commit of one fail after undoing it (as SQLite's
// COMMIT on a full disk).
class TransactionProbe : public ForwardingHandle {
 public:
  explicit TransactionProbe(CIMClientHandle& inner) : ForwardingHandle(inner) {}

  bool hideTransactions = false;
  bool failCommit = false;
  int begins = 0, commits = 0, rollbacks = 0;
  int writesInside = 0, writesOutside = 0;

  bool supportsTransactions() const override {
    return !hideTransactions && ForwardingHandle::supportsTransactions();
  }
  void beginTransaction() override {
    ++begins;
    ForwardingHandle::beginTransaction();
  }
  void commitTransaction() override {
    ++commits;
    if (!failCommit) return ForwardingHandle::commitTransaction();
    ForwardingHandle::rollbackTransaction();
    throw RepositoryException("injected: the transaction cannot be committed");
  }
  void rollbackTransaction() noexcept override {
    ++rollbacks;
    ForwardingHandle::rollbackTransaction();
  }

  CIMObjectPath createInstance(const String& ns, const CIMInstance& instance) override {
    noteWrite();
    return ForwardingHandle::createInstance(ns, instance);
  }
  void modifyInstance(const String& ns, const CIMInstance& instance,
                      EIncludeQualifiersFlag includeQualifiers,
                      const StringArray* propertyList) override {
    noteWrite();
    ForwardingHandle::modifyInstance(ns, instance, includeQualifiers, propertyList);
  }
  void deleteInstance(const String& ns, const CIMObjectPath& path) override {
    noteWrite();
    ForwardingHandle::deleteInstance(ns, path);
  }

 private:
  void noteWrite() { ++(inTransaction() ? writesInside : writesOutside); }
};

// A store with its rule prepared by a scenario, committed through a probe.
struct ProbedCommit {
  explicit ProbedCommit(const Scenario& scenario)
      : rule(scenario.prepare(store.direct(), store.client())),
        probe(store.client().getHandle()),
        client(probe, persistence_test::kNameSpace),
        contentsBefore(store.contents()),
        stateBefore(ruleState(*rule)) {}

  PolicyStore store{Backend::Embedded};
  std::unique_ptr<PolicyRule> rule;
  TransactionProbe probe;
  CIMClient client;
  std::vector<std::string> contentsBefore;
  std::string stateBefore;
};

TEST(CommitTransactionTest, EachCommitIsOneTransactionOfItsOwnHoldingEveryWrite) {
  for (const Scenario& scenario : persistence_test::commitScenarios()) {
    SCOPED_TRACE(scenario.name);
    const Outcome expected = faultFreeCommit(scenario, Backend::Embedded);
    ProbedCommit commit(scenario);
    ASSERT_TRUE(commit.rule->CommitRuleObject(&commit.client));
    EXPECT_EQ(commit.probe.begins, 1);
    EXPECT_EQ(commit.probe.commits, 1);
    EXPECT_EQ(commit.probe.rollbacks, 0);
    EXPECT_GT(commit.probe.writesInside, 0);
    EXPECT_EQ(commit.probe.writesOutside, 0);
    EXPECT_FALSE(commit.client.inTransaction());
    EXPECT_EQ(commit.store.contents(), expected.contents);
    EXPECT_EQ(ruleState(*commit.rule), expected.state);
  }
}

TEST(CommitTransactionTest, ACommitTheStoreCannotKeepLeavesStoreAndRuleAsBeforeAndCanBeRetried) {
  for (const Scenario& scenario : persistence_test::commitScenarios()) {
    SCOPED_TRACE(scenario.name);
    const Outcome expected = faultFreeCommit(scenario, Backend::Embedded);
    ProbedCommit commit(scenario);
    commit.probe.failCommit = true;
    EXPECT_THROW(commit.rule->CommitRuleObject(&commit.client), RepositoryException);
    EXPECT_EQ(commit.store.contents(), commit.contentsBefore);
    EXPECT_EQ(ruleState(*commit.rule), commit.stateBefore);

    commit.probe.failCommit = false;
    ASSERT_TRUE(commit.rule->CommitRuleObject(&commit.client));
    EXPECT_EQ(commit.store.contents(), expected.contents);
    EXPECT_EQ(ruleState(*commit.rule), expected.state);
  }
}

TEST(CommitTransactionTest, InsideTheCallersTransactionTheCommitBelongsToIt) {
  const Scenario& scenario = persistence_test::commitScenarios().front();
  const Outcome expected = faultFreeCommit(scenario, Backend::Embedded);
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "the caller commits" : "the caller rolls back");
    ProbedCommit commit(scenario);
    CIMTransaction transaction = commit.client.beginTransaction();
    ASSERT_TRUE(commit.rule->CommitRuleObject(&commit.client));
    EXPECT_TRUE(commit.client.inTransaction());
    EXPECT_EQ(commit.probe.begins, 1);
    EXPECT_EQ(commit.probe.commits, 0);
    EXPECT_EQ(commit.probe.writesOutside, 0);
    if (keep) {
      transaction.commit();
    } else {
      transaction.rollback();
    }
    EXPECT_EQ(commit.store.contents(), keep ? expected.contents : commit.contentsBefore);
  }
}

TEST(CommitTransactionTest, WithoutTransactionsEachRequestStandsAlone) {
  for (const Scenario& scenario : persistence_test::commitScenarios()) {
    SCOPED_TRACE(scenario.name);
    const Outcome expected = faultFreeCommit(scenario, Backend::Embedded);
    ProbedCommit commit(scenario);
    commit.probe.hideTransactions = true;
    ASSERT_TRUE(commit.rule->CommitRuleObject(&commit.client));
    EXPECT_EQ(commit.probe.begins + commit.probe.commits + commit.probe.rollbacks, 0);
    EXPECT_EQ(commit.probe.writesInside, 0);
    EXPECT_GT(commit.probe.writesOutside, 0);
    EXPECT_EQ(commit.store.contents(), expected.contents);
  }
}

// The policy schema and the one computer system in an sqlite: file, reached
// through a recorder (whose failAt cuts the process at a chosen request).
struct SqliteWorld {
  explicit SqliteWorld(const std::string& file)
      : recorder(std::make_shared<vela_test::RecordingHandle>(
            EmbeddedHandle::open(String("sqlite:" + file + "?mof=" + vela_test::policySchemaPath()),
                                 persistence_test::kNameSpace))),
        client(recorder, persistence_test::kNameSpace) {
    CIMInstance system("Vantrel_UnitaryComputerSystem");
    system.setProperty("CreationClassName", CIMValue("Vantrel_UnitaryComputerSystem"));
    system.setProperty("Name", CIMValue(persistence_test::kHost));
    client.createInstance(system);
  }

  std::shared_ptr<vela_test::RecordingHandle> recorder;
  CIMClient client;
};

constexpr int kNoCommit = -1;
constexpr int kWholeCommit = 0;

// In a child process: prepares `scenario` in a new sqlite: file, then commits
// the rule with the process killed before request `killAt` of the commit
// (kWholeCommit: not killed; kNoCommit: no commit). Returns what the file
// holds once the child has ended. No connection crosses the fork.
std::vector<std::string> contentsAfterChild(const Scenario& scenario, const std::string& file,
                                            int killAt) {
  const pid_t pid = fork();
  if (pid == 0) {
    int status = 0;
    try {
      SqliteWorld world(file);
      std::unique_ptr<PolicyRule> rule = scenario.prepare(world.client, world.client);
      if (killAt > 0) {
        world.recorder->failAt(world.recorder->callCount() + killAt, [] { raise(SIGKILL); });
      }
      if (killAt != kNoCommit && !rule->CommitRuleObject(&world.client)) status = 2;
      if (killAt > 0) status = 3;  // it should have died
    } catch (...) {
      status = 1;
    }
    _exit(status);
  }
  EXPECT_GT(pid, 0);
  int status = -1;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  if (killAt > 0) {
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
  } else {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  }
  CIMClient reader(EmbeddedHandle::open(String("sqlite:" + file), persistence_test::kNameSpace),
                   persistence_test::kNameSpace);
  return policyContents(reader);
}

// By default the first, a middle and the last request of each commit;
// VELA_LONG=1 takes every request.
TEST(CommitTransactionTest, AProcessKilledAtAnyRequestOfACommitLeavesTheSqliteFileAsBefore) {
  char dirTemplate[] = "/tmp/commit-transaction-XXXXXX";
  ASSERT_NE(mkdtemp(dirTemplate), nullptr);
  const std::string dir = dirTemplate;
  int files = 0;
  auto freshFile = [&] { return dir + "/store-" + std::to_string(files++) + ".db"; };
  for (const Scenario& scenario : persistence_test::commitScenarios()) {
    SCOPED_TRACE(scenario.name);
    const Outcome expected = faultFreeCommit(scenario, Backend::Embedded);
    const std::vector<std::string> before = contentsAfterChild(scenario, freshFile(), kNoCommit);
    EXPECT_EQ(contentsAfterChild(scenario, freshFile(), kWholeCommit), expected.contents);
    std::set<int> kills = {1, static_cast<int>(expected.calls + 1) / 2,
                           static_cast<int>(expected.calls)};
    if (longRun()) {
      for (int k = 1; k <= static_cast<int>(expected.calls); ++k) kills.insert(k);
    }
    for (int k : kills) {
      SCOPED_TRACE("killed before request " + std::to_string(k) + " of " +
                   std::to_string(expected.calls));
      EXPECT_EQ(contentsAfterChild(scenario, freshFile(), k), before);
    }
  }
  for (int i = 0; i < files; ++i) {
    const std::string file = dir + "/store-" + std::to_string(i) + ".db";
    for (const char* suffix : {"", "-wal", "-shm"}) unlink((file + suffix).c_str());
  }
  rmdir(dir.c_str());
}

}  // namespace
