// The sqlite: repository as a file: what one process commits another reads
// back whole, concurrent writers from two processes, a crash right after an
// acknowledged change, files that are not repositories, damaged contents,
// redeclared classes and file names in URLs.

#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "RecordingHandle.h"
#include "RepositoryFixture.h"

namespace embedded_test {
namespace {

using namespace cim;

using vela_test::readFile;
using vela_test::writeFile;

// Runs `body` in a child process and returns its exit status (or 128 +
// signal). The child uses only connections it opens itself.
int inChild(const std::function<int()>& body) {
  // The child works on a copy of the parent's memory, so body can read what it captured, but
  // nothing it changes there comes back. Only the exit status does.
  pid_t pid = fork();
  if (pid == 0) {
    // Starts as a failure, so a body that throws a std::exception ends the child with 1 instead of
    // 0.
    int code = 1;
    try {
      code = body();
    } catch (const std::exception& e) {
      fprintf(stderr, "child: %s\n", e.what());
    }
    // _exit ends the child on the spot: it does not return into the test runner, and destructors
    // of objects copied from the parent, such as the fixture's m_dir, do not run a second time.
    _exit(code);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A normal exit gives the body's own code. A child ended by SIGKILL, signal 9, gives 128 + 9 =
  // 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The same work on any client: creates, modifies and deletes a few
// instances of each class.
void work(CIMClient& client) {
  for (int i = 0; i < 20; ++i) {
    std::string name = "e" + std::to_string(i);
    client.createInstance(element(name.c_str(), static_cast<UInt16>(i)));
    // The note holds a line break and markup characters, which have to come back unchanged.
    client.createInstance(special(("s" + std::to_string(i)).c_str(), i, "note\n<&>"));
  }
  // The instance is read before it is changed, so the object sent back still carries its key and
  // Count 3 beside the new Tags.
  CIMInstance e3 = client.getInstance(CIMObjectPath("Test_Element").addKey("Name", CIMValue("e3")));
  e3.setProperty("Tags", CIMValue(StringArray{"x", "y"}));
  client.modifyInstance(e3);
  client.deleteInstance(CIMObjectPath("Test_Element").addKey("Name", CIMValue("e5")));
  CIMInstance link("Test_Link");
  // Left names its namespace and Right does not, so both forms of reference are stored. Right also
  // points to the derived class, although the property is declared with Test_Element.
  link.setProperty(
      "Left", CIMValue(CIMObjectPath("Test_Element", "root/test").addKey("Name", CIMValue("e1"))));
  link.setProperty("Right", CIMValue(CIMObjectPath("Test_Special")
                                         .addKey("Name", CIMValue("s2"))
                                         .addKey("Serial", CIMValue(2u))));
  client.createInstance(link);
}

class SqliteFileTest : public testing::Test {
 protected:
  std::string url() const { return "sqlite:" + m_file; }
  // Each call opens a new handle on the same file and declares the classes through it, so a second
  // call in one test is a redeclaration.
  std::shared_ptr<EmbeddedHandle> openWithClasses() {
    auto handle = EmbeddedHandle::open(String(url()), kNameSpace);
    handle->addClasses(kNameSpace, elementClasses());
    return handle;
  }

  TemporaryDirectory m_dir;
  // Members are initialised in the order they are declared, so m_dir has to stay above this line,
  // which takes its path from it.
  std::string m_file = m_dir.file("store.db");
};

TEST_F(SqliteFileTest, WhatOneProcessCommitsAnotherReadsBackWhole) {
  ASSERT_EQ(inChild([&] {
              CIMClient client(openWithClasses(), kNameSpace);
              work(client);
              return 0;
            }),
            0);
  // The same work on the memory backend gives the expected contents, so the test needs no
  // written-out list of instances.
  auto memory = EmbeddedHandle::open("memory:", kNameSpace);
  memory->addClasses(kNameSpace, elementClasses());
  CIMClient expected(memory, kNameSpace);
  work(expected);

  // This client declares no classes, so what it knows of them has to come from the file the child
  // left.
  CIMClient reader(String(url()), kNameSpace);
  EXPECT_EQ(elementSnapshot(reader), elementSnapshot(expected));
  // 20 elements less the deleted e5 make 19, and 20 specials and one link bring it to 40. Without
  // this check two empty snapshots would also compare equal.
  EXPECT_EQ(elementSnapshot(reader).size(), 40u);
}

TEST_F(SqliteFileTest, AnAcknowledgedCreateSurvivesAKilledProcess) {
  int status = inChild([&] {
    CIMClient client(openWithClasses(), kNameSpace);
    client.createInstance(element("survivor", 1));
    raise(SIGKILL);  // no destructor, no close: as a crash
    return 0;
  });
  // The signal status shows that the child got past createInstance. An exception before the raise
  // would have given 1.
  ASSERT_EQ(status, 128 + SIGKILL);
  CIMClient reader(String(url()), kNameSpace);
  EXPECT_EQ(reader.getInstance(CIMObjectPath("Test_Element").addKey("Name", CIMValue("survivor")))
                .getPropertyValue("Count"),
            CIMValue(UInt16(1)));
}

TEST_F(SqliteFileTest, TwoProcessesWritingAtOnceBothSucceed) {
  // Puts the classes into the file before either writer starts, since the writers declare none.
  // The returned handle is dropped at once, so the test holds none when it forks; an SQLite
  // connection must not be carried across a fork.
  openWithClasses();
  constexpr int kEach = 150;
  auto writer = [&](const char* prefix) {
    CIMClient client(String(url()), kNameSpace);
    for (int i = 0; i < kEach; ++i) {
      // The prefix keeps the two sets of keys apart, child0 against parent0, so the processes
      // compete for the file but not for the same instance.
      client.createInstance(element((prefix + std::to_string(i)).c_str(), 1));
      CIMInstance back =
          client.getInstance(CIMObjectPath("Test_Element")
                                 .addKey("Name", CIMValue((prefix + std::to_string(i)).c_str())));
      back.setProperty("Count", CIMValue(UInt16(2)));
      client.modifyInstance(back);
    }
    return 0;
  };
  // The fork is written out because inChild waits for its child before it returns, and here the
  // parent has to write while the child does.
  pid_t pid = fork();
  if (pid == 0) {
    int code = 1;
    try {
      code = writer("child");
    } catch (const std::exception& e) {
      fprintf(stderr, "child: %s\n", e.what());
    }
    _exit(code);
  }
  // An exception is recorded but does not leave the test, so the waitpid below still runs and
  // collects the child.
  EXPECT_NO_THROW(writer("parent"));
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  CIMClient reader(String(url()), kNameSpace);
  CIMInstanceEnumeration all = reader.enumInstancesE("Test_Element");
  // Two writers with 150 instances each give 300. Count 2 on each of them shows that the later
  // modification was kept as well as the create.
  EXPECT_EQ(all.numberOfElements(), 2u * kEach);
  while (all.hasMoreElements())
    EXPECT_EQ(all.nextElement().getPropertyValue("Count"), CIMValue(UInt16(2)));
}

TEST_F(SqliteFileTest, ClassesAnotherConnectionDeclaredAreSeen) {
  // This handle is opened before Test_Late exists and stays open, so it has to notice a
  // declaration made later through the second one.
  auto first = openWithClasses();
  auto second = EmbeddedHandle::open(String(url()), kNameSpace);
  CIMClass late("Test_Late");
  late.addProperty(declare("Id", CIMDataType::STRING, true));
  second->addClasses(kNameSpace, {late});

  CIMInstance i("Test_Late");
  i.setProperty("Id", CIMValue("x"));
  EXPECT_NO_THROW(CIMClient(first, kNameSpace).createInstance(i));
  // The three classes of elementClasses and Test_Late.
  EXPECT_EQ(first->getClasses(kNameSpace).size(), 4u);
}

// Makes an SQLite database at `path` by running `sql`.
void makeDatabase(const std::string& path, const char* sql) {
  // sqlite3_open creates a missing file but opens an existing one as it is, so the damage tests
  // also use this function to alter a live repository through a separate connection.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// make writes the file at the given path, and message is a part of the exception text that opening
// it must produce.
struct ForeignFileCase {
  const char* what;
  std::function<void(const std::string& path)> make;
  const char* message;
};

const ForeignFileCase kForeignFiles[] = {
    {"a text file", [](const std::string& p) { writeFile(p, "policy rules\nare not here\n"); },
     "is not a repository: the file is not an SQLite database"},
    {"a file of binary noise",
     [](const std::string& p) {
       // The length 3 is given because a string built from the literal alone would end at its
       // leading zero byte. The file is 4096 + 3 = 4099 bytes long.
       writeFile(p, std::string(4096, '\x5a') + std::string("\0\1\2", 3));
     },
     "is not a repository: the file is not an SQLite database"},
    {"an SQLite database of other tables",
     [](const std::string& p) {
       // notes is created before more, but the expected message lists more first, so the names
       // must not simply follow the order of creation.
       makeDatabase(p, "CREATE TABLE notes (t TEXT); CREATE TABLE more (x);");
     },
     "is not a repository: it is an SQLite database of other tables (more, notes)"},
    {"a marker table of another format",
     [](const std::string& p) {
       // The marker table is present here, so the refusal has to come from the format value in it.
       makeDatabase(
           p,
           "CREATE TABLE vela_repository (name TEXT PRIMARY KEY, value NOT NULL);"
           "INSERT INTO vela_repository VALUES ('format', 'something else'), ('version', 1);");
     },
     "is not a repository: its marker table names the format \"something else\""},
    {"a repository of a later layout",
     [](const std::string& p) {
       // The format is the accepted one, which leaves the version number as the only reason to
       // refuse.
       makeDatabase(p,
                    "CREATE TABLE vela_repository (name TEXT PRIMARY KEY, value NOT NULL);"
                    "INSERT INTO vela_repository VALUES ('format', 'vela-cim embedded repository'),"
                    " ('version', 99);");
     },
     "the repository has layout version 99; this build reads version 2"},
};

TEST_F(SqliteFileTest, AFileThatIsNotARepositoryIsRefusedAndLeftAlone) {
  for (const ForeignFileCase& c : kForeignFiles) {
    SCOPED_TRACE(c.what);
    // The distance from the start of the table is the index of the case, so the files are
    // foreign-0, foreign-1 and so on, and no case meets another's file.
    const std::string path =
        m_dir.file(std::string("foreign-") + std::to_string(&c - kForeignFiles));
    c.make(path);
    const std::string before = readFile(path);
    try {
      CIMClient client(String("sqlite:" + path), kNameSpace);
      ADD_FAILURE() << "opened";
    } catch (const RepositoryException& e) {
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    // Comparing inside EXPECT_TRUE keeps a failure from printing the whole contents of both files.
    EXPECT_TRUE(readFile(path) == before) << "the file was changed";
  }
}

TEST_F(SqliteFileTest, AnEmptyOrAbsentFileBecomesARepository) {
  writeFile(m_file, "");
  {
    // The block ends this client before the next one opens, so the instance is read through a new
    // connection.
    CIMClient client(openWithClasses(), kNameSpace);
    client.createInstance(element("a", 1));
  }
  CIMClient again(String(url()), kNameSpace);
  EXPECT_EQ(again.enumInstancesE("Test_Element").numberOfElements(), 1u);

  const std::string absent = m_dir.file("absent.db");
  EXPECT_NO_THROW(EmbeddedHandle::open(String("sqlite:" + absent), kNameSpace));
  // Opening alone, with no class or instance added, already has to write something to the file.
  EXPECT_FALSE(readFile(absent).empty());
}

TEST_F(SqliteFileTest, AFileThatCannotBeOpenedIsAClearError) {
  // SQLite can create a missing file but not the missing directories above it.
  const std::string path = m_dir.file("no/such/dir/store.db");
  try {
    EmbeddedHandle::open(String("sqlite:" + path), kNameSpace);
    FAIL() << "opened";
  } catch (const RepositoryException& e) {
    EXPECT_NE(std::string(e.what()).find("sqlite:" + path + ": cannot open the repository"),
              std::string::npos)
        << e.what();
  }
}

TEST_F(SqliteFileTest, DamagedStoredDataIsAnErrorNotACrash) {
  CIMClient client(openWithClasses(), kNameSpace);
  CIMObjectPath path = client.createInstance(element("a", 1));
  client.createInstance(element("b", 2));
  for (const char* damage : {"x'01ff'", "x'63'", "x''", "x'01000005'"}) {
    SCOPED_TRACE(damage);
    // The subquery picks the row with the lowest id, the instance a created first. The client
    // stays open meanwhile, so its next read has to go to the file and not to a copy it kept. Each
    // round overwrites the bytes of the round before.
    makeDatabase(m_file, (std::string("UPDATE instances SET instance = ") + damage +
                          " WHERE key = (SELECT key FROM instances ORDER BY id LIMIT 1)")
                             .c_str());
    EXPECT_THROW(client.getInstance(path), RepositoryException);
    // One damaged row makes the whole enumeration fail, although b is still intact.
    EXPECT_THROW(client.enumInstancesE("Test_Element"), RepositoryException);
  }
}

// The message must lead to the bytes: the file and the instance. Reads of
// the other instances go on.
TEST_F(SqliteFileTest, ADamagedInstanceIsNamedWithItsFileAndOnlyItsReadsFail) {
  CIMClient client(openWithClasses(), kNameSpace);
  const CIMObjectPath a = client.createInstance(element("a", 1));
  const CIMObjectPath b = client.createInstance(element("b", 2));
  makeDatabase(m_file, "UPDATE instances SET instance = x'01ff' WHERE id = 1");
  const std::string where = "sqlite:" + m_file + ": the stored instance ";
  for (const auto& read : std::vector<std::pair<const char*, std::function<void()>>>{
           {"getInstance", [&] { client.getInstance(a); }},
           {"enumInstances", [&] { client.enumInstancesE("Test_Element"); }}}) {
    SCOPED_TRACE(read.first);
    try {
      read.second();
      ADD_FAILURE() << "no exception";
    } catch (const DamagedInstanceException& e) {
      const std::string message = e.what();
      // rfind with position 0 can match only at the start, so this checks that the message begins
      // with the file and the words after it.
      EXPECT_EQ(message.rfind(where, 0), 0u) << message;
      EXPECT_NE(message.find("Name=\"a\""), std::string::npos) << message;
      EXPECT_NE(message.find("cannot be read (stored data is damaged"), std::string::npos)
          << message;
    }
  }
  EXPECT_EQ(client.getInstance(b).getPropertyValue("Count"), CIMValue(UInt16(2)));
  // Names come from the path column, which is still whole for both rows; only the instance column
  // of row 1 was damaged.
  EXPECT_EQ(client.enumInstanceNamesE("Test_Element").numberOfElements(), 2u);

  // Now the path of b is damaged as well, and listing the names has to fail.
  makeDatabase(m_file, "UPDATE instances SET path = x'01ff' WHERE id = 2");
  try {
    client.enumInstanceNamesE("Test_Element");
    ADD_FAILURE() << "no exception";
  } catch (const DamagedInstanceException& e) {
    // With the path unreadable the message cannot name the instance by its key, so it gives the
    // class and namespace, both in lower case, and the row number.
    EXPECT_EQ(std::string(e.what()),
              "sqlite:" + m_file +
                  ": the stored path of an instance of test_element in namespace " +
                  String(kNameSpace).toLowerCase().toStdString() +
                  " (row 2) cannot be read (stored data is damaged: truncated)");
  }
}

// mode=ro opens the file with SQLITE_OPEN_READONLY: a write is refused by
// SQLite itself, whatever the file's permissions (root may write any file).
TEST_F(SqliteFileTest, AReadOnlyOpenRefusesEveryWrite) {
  const CIMObjectPath a = CIMClient(openWithClasses(), kNameSpace).createInstance(element("a", 1));
  const std::string before = readFile(m_file);
  CIMClient reader(String(url() + "?mode=ro"), kNameSpace);
  EXPECT_EQ(reader.getInstance(a).getPropertyValue("Count"), CIMValue(UInt16(1)));
  try {
    reader.createInstance(element("b", 2));
    ADD_FAILURE() << "written";
  } catch (const RepositoryException& e) {
    // The word comes from SQLite's own error text, which shows that the refusal came from there.
    EXPECT_NE(std::string(e.what()).find("readonly"), std::string::npos) << e.what();
  }
  // The instance exists, so the exception cannot be about a missing one.
  EXPECT_THROW(reader.deleteInstance(a), RepositoryException);
  EXPECT_EQ(reader.enumInstanceNamesE("Test_Element").numberOfElements(), 1u);
  EXPECT_TRUE(readFile(m_file) == before) << "the file was changed";

  const std::string absent = m_dir.file("absent.db");
  EXPECT_THROW(EmbeddedHandle::open(String("sqlite:" + absent + "?mode=ro"), kNameSpace),
               RepositoryException);
  // An ifstream does not create a file, so this check cannot itself cause what it looks for.
  EXPECT_FALSE(std::ifstream(absent).good()) << "a read-only open created the file";
}

// A user who may read the file but not write it, nor the directory: the
// read-only open reads it and leaves no file behind. Run as that user (root
// gives up its rights in a child process for it).
TEST_F(SqliteFileTest, AReadOnlyOpenReadsAFileTheUserMayNotWrite) {
  { CIMClient(openWithClasses(), kNameSpace).createInstance(element("a", 1)); }
  ASSERT_EQ(chmod(m_file.c_str(), 0444), 0);
  // file("") gives the directory itself. Mode 0755 lets another user enter it and reach the file,
  // but not create anything in it.
  ASSERT_EQ(chmod(m_dir.file("").c_str(), 0755), 0);
  const std::string before = readFile(m_file);
  EXPECT_EQ(inChild([&] {
              // The group has to be changed first, because after setuid the process no longer has
              // the right to do it. The codes 2, 3 and 4 tell which step failed.
              if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 2;
              if (access(m_file.c_str(), W_OK) == 0) return 3;  // the case needs a reader only
              CIMClient reader(String(url() + "?mode=ro"), kNameSpace);
              return reader.enumInstancesE("Test_Element").numberOfElements() == 1 ? 0 : 4;
            }),
            0);
  EXPECT_TRUE(readFile(m_file) == before) << "the file was changed";
  // These are the side files SQLite keeps next to a database in WAL mode.
  EXPECT_FALSE(std::ifstream(m_file + "-wal").good());
  EXPECT_FALSE(std::ifstream(m_file + "-shm").good());
}

TEST_F(SqliteFileTest, RedeclaringTheSameClassesIsHarmless) {
  CIMClient client(openWithClasses(), kNameSpace);
  client.createInstance(element("a", 1));
  const std::vector<std::string> before = elementSnapshot(client);
  auto again = openWithClasses();  // declares the same classes again
  again->addClasses(kNameSpace, elementClasses());
  // Still three after the repeated declarations: a class is matched by its name and not added
  // again.
  EXPECT_EQ(again->getClasses(kNameSpace).size(), 3u);
  EXPECT_EQ(elementSnapshot(client), before);
}

TEST_F(SqliteFileTest, AChangedDeclarationReplacesTheOldOneWhileTheClassHasNoInstances) {
  auto handle = openWithClasses();
  CIMClassArray changed = elementClasses();
  // Index 2 relies on the order in which elementClasses returns its array: base, derived, link.
  changed[2].addProperty(declare("Weight", CIMDataType::REAL64));  // Test_Link: no instances yet
  handle->addClasses(kNameSpace, changed);

  // The reader is opened after the change and declares nothing, so the Weight it accepts has to
  // come from the stored declaration.
  CIMClient reader(String(url()), kNameSpace);
  CIMInstance link("Test_Link");
  // Neither a nor b was ever created, so the link is expected to be stored without its ends
  // existing.
  link.setProperty("Left", CIMValue(CIMObjectPath("Test_Element").addKey("Name", CIMValue("a"))));
  link.setProperty("Right", CIMValue(CIMObjectPath("Test_Element").addKey("Name", CIMValue("b"))));
  link.setProperty("Weight", CIMValue(0.5));
  EXPECT_NO_THROW(reader.createInstance(link));
}

TEST_F(SqliteFileTest, ReloadingAMOFLeavesItsInstancesAsTheyAre) {
  const std::string mof = m_dir.file("inventory.mof");
  writeFile(mof,
            "class Test_Item { [Key] string Id; uint16 Stock = 3; };\n"
            "instance of Test_Item { Id = \"bolt\"; Stock = 10; };\n"
            "instance of Test_Item { Id = \"nut\"; };\n");
  // The URL names the MOF, so both opens below load it into the same file.
  const String withMof = String(url() + "?mof=" + mof);
  {
    CIMClient client(withMof, kNameSpace);
    CIMInstance bolt =
        client.getInstance(CIMObjectPath("Test_Item").addKey("Id", CIMValue("bolt")));
    bolt.setProperty("Stock", CIMValue(UInt16(4)));
    client.modifyInstance(bolt);
    client.deleteInstance(CIMObjectPath("Test_Item").addKey("Id", CIMValue("nut")));
  }
  CIMClient reopened(withMof, kNameSpace);
  CIMInstanceEnumeration items = reopened.enumInstancesE("Test_Item");
  ASSERT_EQ(items.numberOfElements(), 2u);
  CIMInstance bolt = items.nextElement();
  // The MOF says 10 and the first client stored 4; the 4 has to outlive the second load. The test
  // takes bolt first and nut second, so it also relies on that order of enumeration.
  EXPECT_EQ(bolt.getPropertyValue("Stock"), CIMValue(UInt16(4)));
  // A deleted instance of the MOF comes back: the MOF declares it.
  EXPECT_EQ(items.nextElement().getPropertyValue("Id"), CIMValue("nut"));
}

TEST_F(SqliteFileTest, PathAndFileNamesArePercentDecoded) {
  const std::string mof = m_dir.file("a&b ?.mof");
  writeFile(mof, "class Test_Item { [Key] string Id; };\ninstance of Test_Item { Id = \"x\"; };\n");
  const std::string encodedDir = m_dir.file("");
  // %20 is a space, %3F a question mark and %26 an ampersand. Unencoded, the question mark would
  // start the query and the ampersand could split it, so only the one plain question mark here
  // separates the file from its options.
  CIMClient client(
      String("sqlite:" + encodedDir + "my%20store%3F.db?mof=" + encodedDir + "a%26b%20%3F.mof"),
      kNameSpace);
  EXPECT_EQ(client.enumInstancesE("Test_Item").numberOfElements(), 1u);
  // Looks for the decoded name on disk, since a file created under the encoded name would also
  // have passed the check above.
  EXPECT_FALSE(readFile(m_dir.file("my store?.db")).empty());
}

// The first text column of the first row of `sql` run on the file at `path`
// by a connection of its own.
std::string queryText(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_stmt* stmt = nullptr;
  std::string result;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW) {
    int last = sqlite3_column_count(stmt) - 1;
    result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, last));
  } else {
    // The error text becomes the result, so a failed comparison with it shows what went wrong.
    result = sqlite3_errmsg(db);
  }
  // The statement goes before the connection, because sqlite3_close refuses to close while one is
  // open. The text was copied into result earlier, as its memory belongs to the statement.
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return result;
}

TEST_F(SqliteFileTest, TheFileIsInWALModeAndLookupsUseTheKeyIndex) {
  openWithClasses();
  // WAL mode is recorded in the database file, so a connection that never set it still reports it.
  EXPECT_EQ(queryText(m_file, "PRAGMA journal_mode"), "wal");
  // The query is only planned and not run, so its values need not match a row. The plan must name
  // the index, as a full scan would still give right answers, only slowly.
  EXPECT_NE(queryText(m_file,
                      "EXPLAIN QUERY PLAN SELECT path, instance FROM instances"
                      " WHERE namespace = 'a' AND class = 'b' AND key = x'00'")
                .find("USING INDEX instances_by_key"),
            std::string::npos);
}

}  // namespace
}  // namespace embedded_test
