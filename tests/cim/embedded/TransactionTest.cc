// A caller's transaction on the embedded repository: one atomic, isolated
// unit of operations, on both backends, across threads sharing one handle,
// across connections and processes sharing one sqlite: file.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "RepositoryFixture.h"
#include "vela/cim/CIMTransaction.h"

namespace embedded_test {
namespace {

using namespace cim;

// Every declaration of kNameSpace as "Name : Super {prop, ...}", in order.
std::vector<std::string> classLines(EmbeddedHandle& handle) {
  std::vector<std::string> lines;
  for (const CIMClass& cls : handle.getClasses(kNameSpace)) {
    // A class B under A with properties P and Q gives "B : A { P Q }". Types and qualifiers are
    // left out, so a redeclaration shows here only if it changes a name, the superclass or the
    // list of properties.
    std::string line = cls.getName().toString().toStdString() + " : " +
                       cls.getSuperClass().toString().toStdString() + " {";
    for (const CIMPropertyDecl& p : cls.getProperties()) {
      line += " " + p.getName().toString().toStdString();
    }
    lines.push_back(line + " }");
  }
  return lines;
}

// The paths of Test_Element and its subclasses, in creation order.
std::vector<std::string> namesInOrder(CIMClient& client) {
  std::vector<std::string> names;
  CIMObjectPathEnumeration paths = client.enumInstanceNamesE("Test_Element");
  while (paths.hasMoreElements()) names.push_back(paths.nextElement().toString().toStdString());
  return names;
}

// What a rollback must restore: instances with their properties, creation
// order, and class declarations.
struct State {
  // The order list covers Test_Element and its subclasses only. Test_Extra has no superclass, so
  // its instances do not appear there; the class itself shows up in the declarations.
  std::vector<std::string> instances, order, classes;
  bool operator==(const State& o) const {
    return instances == o.instances && order == o.order && classes == o.classes;
  }
};

// Reads through a client of its own on the given handle. Called on the thread that holds an open
// transaction, it therefore shows the uncommitted changes as well.
State stateOf(const std::shared_ptr<EmbeddedHandle>& handle) {
  CIMClient client(handle, kNameSpace);
  return State{elementSnapshot(client), namesInOrder(client), classLines(*handle)};
}

// GoogleTest finds this function by argument-dependent lookup when a comparison of two states
// fails, so it has to stay in the same namespace as State.
void PrintTo(const State& s, std::ostream* os) {
  for (const auto* part : {&s.instances, &s.order, &s.classes}) {
    for (const std::string& line : *part) *os << "\n  " << line;
    *os << "\n  --";
  }
}

CIMClass extraClass() {
  CIMClass extra("Test_Extra");
  extra.addProperty(declare("Id", CIMDataType::STRING, true));
  return extra;
}

// Test_Link declared again with one more property (it has no instances).
CIMClass widerLink() {
  // Relies on Test_Link being the third entry of elementClasses(); reordering that list would
  // widen another class.
  CIMClass link = elementClasses()[2];
  link.addProperty(declare("Weight", CIMDataType::UINT32));
  return link;
}

// Can be stored only while Test_Extra is declared, which makes it a probe for whether the class
// survived the end of a transaction.
CIMInstance extraInstance(const char* id) {
  CIMInstance i("Test_Extra");
  i.setProperty("Id", CIMValue(id));
  return i;
}

// The CIM status of the exception `f` throws; 0 when it throws none.
template <class F>
int errorOf(F f) {
  // Only CIM errors become a number. Any other exception passes through and fails the test that
  // called.
  try {
    f();
  } catch (const CIMException& e) {
    return e.getErrNo();
  }
  return 0;
}

class TransactionTest : public BackendTest {
 protected:
  // Leaves three listed instances, a, b and s in that order. The counts expected in the tests
  // below start from these three.
  void SetUp() override {
    BackendTest::SetUp();
    m_a = m_client->createInstance(element("a", 1));
    m_b = m_client->createInstance(element("b", 2));
    m_client->createInstance(special("s", 7, "note"));
  }

  // Changes of every kind: a create, a modify, a delete, a new class and an
  // instance of it, a class declared again differently.
  void changeEverything() {
    m_client->createInstance(element("c", 3));
    CIMInstance a = m_client->getInstance(m_a);
    a.setProperty("Count", CIMValue(UInt16(9)));
    m_client->modifyInstance(a);
    // Of the listed instances b goes and c comes, so the names afterwards are a, s, c: still
    // three, but not the same three.
    m_client->deleteInstance(m_b);
    // Has to come before the next create, which needs Test_Extra to be declared already, inside
    // the same transaction.
    m_handle->addClasses(kNameSpace, CIMClassArray{extraClass(), widerLink()});
    m_client->createInstance(extraInstance("x"));
  }

  // Null until SetUp has stored the paths that the creates return.
  CIMObjectPath m_a{CIMNULL}, m_b{CIMNULL};
};
VELA_BOTH_BACKENDS(TransactionTest);

TEST_P(TransactionTest, EachWayOfNotCommittingRestoresInstancesOrderAndClassesExactly) {
  // Each ending takes the transaction by reference, so the loop can still ask tx whether it is
  // open afterwards. For destruction, the lambda moves tx into a local that dies at the end of its
  // body.
  struct Ending {
    const char* what;
    std::function<void(CIMTransaction&)> end;
  };
  const Ending endings[] = {
      {"rollback()", [](CIMTransaction& tx) { tx.rollback(); }},
      {"destruction", [](CIMTransaction& tx) { CIMTransaction gone(std::move(tx)); }},
  };
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.what);
    // Taken before the transaction begins, and again for each ending, so every round compares with
    // its own starting point.
    const State before = stateOf(m_handle);
    CIMTransaction tx = m_client->beginTransaction();
    changeEverything();
    // Without this check, a snapshot blind to the changes would make the comparisons after the
    // rollback pass without proving anything.
    ASSERT_FALSE(stateOf(m_handle) == before) << "the changes are visible inside";
    ending.end(tx);
    EXPECT_FALSE(tx.isOpen());
    EXPECT_EQ(stateOf(m_handle), before);
    // The same state must also be found through reopen(), not only through the handle that did the
    // rollback.
    EXPECT_EQ(stateOf(reopen()), before);
    // The rollback removed Test_Extra too, so an instance of it is refused for its class.
    EXPECT_EQ(errorOf([&] { m_client->createInstance(extraInstance("y")); }),
              CIM_ERR_INVALID_CLASS);
    // The store goes on from the restored state: a new instance comes last.
    const CIMObjectPath d = m_client->createInstance(element("d", 4));
    EXPECT_EQ(namesInOrder(*m_client).back(), d.toString().toStdString());
    // Takes d away again so that the next ending starts with a, b and s.
    m_client->deleteInstance(d);
  }
}

TEST_P(TransactionTest, ACommitKeepsEveryChangeForTheNextConnection) {
  CIMTransaction tx = m_client->beginTransaction();
  changeEverything();
  // Recorded while the transaction is still open, so the commit is measured against what its own
  // thread saw.
  const State inside = stateOf(m_handle);
  tx.commit();
  EXPECT_FALSE(tx.isOpen());
  EXPECT_EQ(stateOf(m_handle), inside);
  EXPECT_EQ(stateOf(reopen()), inside);
  // The committed class is usable, the instance counts are what was done.
  m_client->createInstance(extraInstance("y"));
  // Three at the start, plus c, minus b. The two Test_Extra instances are not listed under
  // Test_Element.
  EXPECT_EQ(namesInOrder(*m_client).size(), 3u);  // a, s, c
}

TEST_P(TransactionTest, AFailingOperationUndoesOnlyItself) {
  CIMTransaction tx = m_client->beginTransaction();
  m_client->createInstance(element("c", 3));
  m_handle->addClasses(kNameSpace, CIMClassArray{extraClass()});
  // Every refused operation below must leave exactly this state: c and Test_Extra present, nothing
  // half done.
  const State afterGoodOnes = stateOf(m_handle);

  CIMInstance missing = element("missing", 1);
  CIMClass orphan("Test_Orphan", "Test_Nowhere");
  // The key "a" is taken since SetUp, so the different Count of 5 does not make this a new
  // instance.
  EXPECT_EQ(errorOf([&] { m_client->createInstance(element("a", 5)); }), CIM_ERR_ALREADY_EXISTS);
  EXPECT_EQ(errorOf([&] { m_client->modifyInstance(missing); }), CIM_ERR_NOT_FOUND);
  EXPECT_EQ(
      errorOf([&] {
        m_client->deleteInstance(CIMObjectPath("Test_Element").addKey("Name", CIMValue("missing")));
      }),
      CIM_ERR_NOT_FOUND);
  // The orphan names a superclass that is declared nowhere, neither in the repository nor in the
  // same array.
  EXPECT_EQ(errorOf([&] { m_handle->addClasses(kNameSpace, CIMClassArray{orphan}); }),
            CIM_ERR_INVALID_SUPERCLASS);
  CIMInstance undeclared = element("e", 5);
  // Colour is not a declared property, so the whole create is refused and no instance "e" may
  // remain.
  undeclared.setProperty("Colour", CIMValue("red"));
  EXPECT_EQ(errorOf([&] { m_client->createInstance(undeclared); }), CIM_ERR_INVALID_PARAMETER);
  EXPECT_EQ(stateOf(m_handle), afterGoodOnes);

  // The steps after this need the transaction still open: the Test_Extra instance depends on a
  // class that has been added but not yet committed.
  ASSERT_TRUE(tx.isOpen());
  m_client->createInstance(element("d", 4));
  m_client->createInstance(extraInstance("x"));
  const State inside = stateOf(m_handle);
  tx.commit();
  EXPECT_EQ(stateOf(reopen()), inside);
  // The three from SetUp plus c from before the failures and d from after them.
  EXPECT_EQ(namesInOrder(*m_client).size(), 5u);  // a, b, s, c, d
}

TEST_P(TransactionTest, TransactionsDoNotNestAndEndOnce) {
  CIMTransaction tx = m_client->beginTransaction();
  EXPECT_EQ(errorOf([&] { m_client->beginTransaction(); }), CIM_ERR_FAILED);
  ASSERT_TRUE(tx.isOpen()) << "the refused begin leaves the open transaction";
  m_client->createInstance(element("c", 3));

  // Moving hands over the duty to end the transaction. The source counts as closed and its commit
  // fails, while the target can commit exactly once; after that the handle itself has nothing left
  // to commit.
  CIMTransaction moved(std::move(tx));
  EXPECT_FALSE(tx.isOpen());
  EXPECT_EQ(errorOf([&] { tx.commit(); }), CIM_ERR_FAILED);
  ASSERT_TRUE(moved.isOpen());
  moved.commit();
  EXPECT_EQ(errorOf([&] { moved.commit(); }), CIM_ERR_FAILED);
  EXPECT_EQ(errorOf([&] { m_handle->commitTransaction(); }), CIM_ERR_FAILED);
  CIMClient reopened(reopen(), kNameSpace);
  EXPECT_EQ(namesInOrder(reopened).size(), 4u);
}

TEST_P(TransactionTest, AssigningOverAnOpenTransactionRollsItBack) {
  // Two repositories, so that one thread holds a transaction on each.
  TemporaryDirectory otherDir;
  // The second repository uses the same kind of backend as the first. For sqlite it is a file in a
  // directory of its own, so the two share no data.
  auto other = EmbeddedHandle::open(
      String(GetParam() == Backend::MEMORY ? "memory:" : "sqlite:" + otherDir.file("other.db")),
      kNameSpace);
  other->addClasses(kNameSpace, elementClasses());
  CIMClient otherClient(other, kNameSpace);

  CIMTransaction tx = m_client->beginTransaction();
  m_client->createInstance(element("c", 3));
  CIMTransaction otherTx = otherClient.beginTransaction();
  otherClient.createInstance(element("z", 1));
  tx = std::move(otherTx);  // rolls back "c", takes over "z"
  // Now ends the transaction of the other repository. Hence m_client lists only its three from
  // SetUp, and otherClient lists z.
  tx.commit();
  EXPECT_EQ(namesInOrder(*m_client).size(), 3u);
  EXPECT_EQ(namesInOrder(otherClient).size(), 1u);
}

TEST_P(TransactionTest, OtherThreadsOfTheHandleWaitUntilTheTransactionEnds) {
  // The rollback round runs first and leaves the count at 3; the commit round then takes it from 3
  // to 5. Separate names per round keep the keys apart.
  for (bool commit : {false, true}) {
    SCOPED_TRACE(commit ? "committed" : "rolled back");
    const std::size_t before = namesInOrder(*m_client).size();
    // Written by the reader and read only after join(), which orders the two accesses without a
    // lock.
    std::size_t seen = 0;
    CIMTransaction tx = m_client->beginTransaction();
    m_client->createInstance(element(commit ? "c1" : "r1", 1));
    // Started between the two creates: a reader let in too early could count before + 1, which
    // neither round accepts.
    std::thread reader([&] {
      CIMClient client(m_handle, kNameSpace);
      seen = namesInOrder(client).size();
    });
    m_client->createInstance(element(commit ? "c2" : "r2", 2));
    if (commit) {
      tx.commit();
    } else {
      tx.rollback();
    }
    // Joining before the transaction has ended would hang, since the reader is waiting for that
    // very end.
    reader.join();
    // The reader saw either all of the transaction or none of it.
    EXPECT_EQ(seen, commit ? before + 2 : before);
  }
}

// Increments the Count of element "counter" `times` times, each a
// read-modify-write transaction through its own client of `handle`.
void incrementCounter(const std::shared_ptr<EmbeddedHandle>& handle, int times) {
  CIMClient client(handle, kNameSpace);
  const CIMObjectPath counter = CIMObjectPath("Test_Element").addKey("Name", CIMValue("counter"));
  for (int i = 0; i < times; ++i) {
    // The transaction has to begin before the read. If two callers both read 7 outside one, both
    // would write 8 and one increment would be lost.
    CIMTransaction tx = client.beginTransaction();
    CIMInstance got = client.getInstance(counter);
    got.setProperty("Count", CIMValue(UInt16(got.getPropertyValue("Count").toUInt16() + 1)));
    client.modifyInstance(got);
    // If a step before this throws, tx is destroyed while open, which rolls the round back.
    tx.commit();
  }
}

// Count is a uint16, so the totals reached here, 100 and 60, are far from wrapping at 65535.
UInt16 counterValue(CIMClient& client) {
  return client.getInstance(CIMObjectPath("Test_Element").addKey("Name", CIMValue("counter")))
      .getPropertyValue("Count")
      .toUInt16();
}

TEST_P(TransactionTest, ConcurrentReadModifyWriteTransactionsLoseNoUpdate) {
  constexpr int kThreads = 4, kEach = 25;
  m_client->createInstance(element("counter", 0));
  std::vector<std::thread> threads;
  std::vector<std::string> failures(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    // memory: one shared handle; sqlite: every thread its own connection.
    std::shared_ptr<EmbeddedHandle> handle = reopen();
    // The handle is captured by value, so each thread keeps it alive after the loop variable is
    // gone. The index is copied for the same reason; the failures outlive the threads because of
    // the joins.
    threads.emplace_back([&, t, handle] {
      try {
        incrementCounter(handle, kEach);
      } catch (const std::exception& e) {
        failures[t] = e.what();
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (const std::string& f : failures) EXPECT_EQ(f, "");
  // Four threads with 25 increments each must give 100; any lost update makes it less.
  EXPECT_EQ(counterValue(*m_client), kThreads * kEach);
}

// For what needs a second connection or process on one file, and so has no memory variant.
class SqliteTransactionTest : public testing::Test {
 protected:
  void SetUp() override {
    m_writer = EmbeddedHandle::open(String(url()), kNameSpace);
    m_writer->addClasses(kNameSpace, elementClasses());
  }
  std::string url() const { return "sqlite:" + m_dir.file("repository.db"); }

  // Members are destroyed in reverse order, so the writer's handle is released before the
  // directory that holds its file.
  TemporaryDirectory m_dir;
  std::shared_ptr<EmbeddedHandle> m_writer;
};

TEST_F(SqliteTransactionTest, AnotherConnectionReadsTheStateBeforeTheTransactionUntilItCommits) {
  CIMClient writer(m_writer, kNameSpace);
  // A second open of the same URL instead of a shared handle: reader and writer run on this one
  // thread, so a reader that waited for the transaction would never return.
  CIMClient reader(EmbeddedHandle::open(String(url()), kNameSpace), kNameSpace);
  writer.createInstance(element("a", 1));
  CIMTransaction tx = writer.beginTransaction();
  writer.createInstance(element("b", 2));
  writer.deleteInstance(CIMObjectPath("Test_Element").addKey("Name", CIMValue("a")));
  // One instance exists on either side of the commit, so the count alone proves little; the name
  // tells a, before, from b, after.
  EXPECT_EQ(namesInOrder(reader).size(), 1u);
  // The quotes are part of the search because a bare a also occurs in the key name "Name".
  EXPECT_EQ(namesInOrder(reader).front().find("\"a\"") != std::string::npos, true);
  tx.commit();
  const std::vector<std::string> after = namesInOrder(reader);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_NE(after.front().find("\"b\""), std::string::npos) << after.front();
}

TEST_F(SqliteTransactionTest, ProcessesSharingTheFileSerialiseTheirTransactions) {
  constexpr int kProcesses = 3, kEach = 20;
  // Created before any fork, so every child finds the counter already in the file.
  CIMClient(m_writer, kNameSpace).createInstance(element("counter", 0));
  // No connection crosses a fork: SQLite's locks belong to the process.
  m_writer.reset();
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int status = 0;
      // No exception may leave this branch, or the child would carry on as a second copy of the
      // test program. It becomes exit status 1 instead.
      try {
        incrementCounter(EmbeddedHandle::open(String(url()), kNameSpace), kEach);
      } catch (...) {
        status = 1;
      }
      // Ends the child at once, without running the fixture's destructors or exit handlers, which
      // belong to the parent. The child's own handle was a temporary and is already released.
      _exit(status);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    // Success needs both a normal exit and status 0, so a child killed by a signal counts as a
    // failure too.
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  }
  CIMClient client(EmbeddedHandle::open(String(url()), kNameSpace), kNameSpace);
  // Three processes with 20 increments each must give 60.
  EXPECT_EQ(counterValue(client), kProcesses * kEach);
}

}  // namespace
}  // namespace embedded_test
