// The association operations of the embedded repository, on both backends:
// what each finds and leaves out, its filters, references in every form,
// and the index kept through modify, delete and a reopened file.

#include <sqlite3.h>

#include <set>
#include <string>
#include <vector>

#include "RepositoryFixture.h"

namespace embedded_test {
namespace {

using namespace cim;

// Builds small graphs of elements and associations, then checks what references, reference names,
// associators and associator names return for an object. The fixture stores the elements and
// links. A test may add notes and asks through m_client, while drain, pathsOf and keysOf reduce
// the answer to a list of strings, so an expectation checks content and order together. The two
// tests at the end do without the fixture: they make a repository file, let go of it, and then
// open it with sqlite3 directly to change or inspect its tables.
CIMObjectPath elementPath(const char* name) {
  CIMObjectPath p("Test_Element");
  p.addKey("Name", CIMValue(String(name)));
  return p;
}

// Left and Right are the keys of Test_Link, so the two ends together identify a link. The paths
// built by elementPath carry no namespace, and the references are stored in that form.
CIMInstance link(const CIMObjectPath& left, const CIMObjectPath& right) {
  CIMInstance l("Test_Link");
  l.setProperty("Left", CIMValue(left));
  l.setProperty("Right", CIMValue(right));
  return l;
}

// Test_Note: [Key] string Id, Test_Element REF About (not a key, so a
// modify can change it).
CIMClass noteClass() {
  // The Association qualifier is what lets traversals use instances of this class. Test_Remark,
  // further down, has the same two properties without it and is passed over.
  CIMClass note("Test_Note");
  note.addQualifier(CIMQualifier("Association", CIMValue(true)));
  note.addProperty(declare("Id", CIMDataType::STRING, true));
  CIMPropertyDecl about = declare("About", CIMDataType::REFERENCE);
  about.setReferenceClass("Test_Element");
  note.addProperty(about);
  return note;
}

// Id alone is the key, so several notes can refer to the same object, and one note can be sent
// again under the same Id with another About.
CIMInstance note(const char* id, const CIMObjectPath& about) {
  CIMInstance n("Test_Note");
  n.setProperty("Id", CIMValue(String(id)));
  n.setProperty("About", CIMValue(about));
  return n;
}

// The value of `key` in each path, in order.
std::vector<std::string> keysOf(const std::vector<CIMObjectPath>& paths, const char* key) {
  // A key that is itself a reference is reduced to the Name key of the path it holds. The link
  // from a to b thus gives "a" for Left and "b" for Right, while a plain key such as Id gives its
  // own text. It suits references to objects that have a Name key.
  std::vector<std::string> out;
  for (const CIMObjectPath& p : paths) {
    const CIMValue v = p.getKeyValue(key);
    out.push_back(v.getType() == CIMDataType::REFERENCE
                      ? v.toCIMObjectPath().getKeyValue("Name").toString().toStdString()
                      : v.toString().toStdString());
  }
  return out;
}

// Reads to the end and keeps the order, so an empty enumeration gives an empty vector. Being a
// template, it serves instances and paths alike.
template <class T>
std::vector<T> drain(Enumeration<T> e) {
  std::vector<T> out;
  while (e.hasMoreElements()) out.push_back(e.nextElement());
  return out;
}

// Takes the path each instance remembers instead of building one from its properties. Checks that
// go through here therefore also fail if a result arrives without its path.
std::vector<CIMObjectPath> pathsOf(const std::vector<CIMInstance>& instances) {
  std::vector<CIMObjectPath> out;
  for (const CIMInstance& i : instances) out.push_back(i.getPath());
  return out;
}

// SetUp gives each test the same graph. d and s take part in no link, which the tests rely on when
// they expect nothing from d or attach their own associations to it.
class AssociationsTest : public BackendTest {
 protected:
  void SetUp() override {
    // m_client belongs to the base fixture, so its set-up has to come before the instances are
    // created.
    BackendTest::SetUp();
    for (const char* name : {"a", "b", "c", "d"}) m_client->createInstance(element(name, 1));
    // Test_Special is a subclass of Test_Element with a second key, Serial. As no link leads to s,
    // filtering the far ends of a by Test_Special finds nothing.
    m_client->createInstance(special("s", 7, "special"));
    // a-b, a-c, b-c, then c-a: a is Left in two and Right in one.
    for (const auto& pair : {std::make_pair("a", "b"), std::make_pair("a", "c"),
                             std::make_pair("b", "c"), std::make_pair("c", "a")}) {
      // The order of creation matters: the expected lists in the tests follow it.
      m_client->createInstance(link(elementPath(pair.first), elementPath(pair.second)));
    }
  }
};

TEST_P(AssociationsTest, ReferencesFindEveryAssociationOfTheObjectInCreationOrder) {
  const std::vector<CIMInstance> all = drain(m_client->referencesE(elementPath("a")));
  // Read the two lists column by column: the links are a-b, a-c and c-a. b-c is absent because a
  // is at neither end, and c-a counts although a is its Right.
  EXPECT_EQ((std::vector<std::string>{"a", "a", "c"}), keysOf(pathsOf(all), "Left"));
  EXPECT_EQ((std::vector<std::string>{"b", "c", "a"}), keysOf(pathsOf(all), "Right"));
  for (const CIMInstance& i : all) {
    // The path asked with had no namespace, yet the returned path has one.
    EXPECT_EQ(String(kNameSpace), i.getPath().getNameSpace());
    EXPECT_EQ(2u, i.getProperties().size());
  }
  const std::vector<CIMObjectPath> names = drain(m_client->referenceNamesE(elementPath("a")));
  // The names must be the same links in the same order as the full instances.
  EXPECT_EQ(keysOf(pathsOf(all), "Right"), keysOf(names, "Right"));
}

TEST_P(AssociationsTest, FiltersSelectByRoleAndClass) {
  // One row is run through both associators and associatorNames. An empty string means that the
  // filter is not applied.
  struct Case {
    const char* object;
    const char* role;
    const char* resultRole;
    const char* resultClass;  // Associators: of the far end
    // The Name of each far end in the expected order; an empty list means the call succeeds and
    // finds nothing.
    std::vector<std::string> far;
  };
  // Role is the end the object itself must hold, result role that of the far end. With role Right,
  // a is found in c-a alone, which leads to c. Role and result role both Left give nothing, since
  // the Left end of those links is a itself. For c as Right, a-c and b-c lead to a and b.
  const Case cases[] = {
      {"a", "", "", "", {"b", "c"}},  // c once, though two links lead there
      {"a", "left", "", "", {"b", "c"}},
      {"a", "Right", "", "", {"c"}},
      {"a", "Left", "Right", "Test_Element", {"b", "c"}},
      {"a", "Left", "Left", "", {}},
      {"c", "Right", "", "", {"a", "b"}},
      {"d", "", "", "", {}},
      {"a", "", "", "Test_Special", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.object) + " role=" + c.role + " rr=" + c.resultRole +
                 " rc=" + c.resultClass);
    // The call takes the result class before the two roles, unlike the order of the fields in
    // Case. These arguments are strings, so a swap would still compile.
    const std::vector<CIMInstance> far = drain(m_client->associatorsE(
        elementPath(c.object), "Test_Link", c.resultClass, c.role, c.resultRole));
    EXPECT_EQ(c.far, keysOf(pathsOf(far), "Name"));
    const std::vector<CIMObjectPath> names = drain(m_client->associatorNamesE(
        elementPath(c.object), "Test_Link", c.resultClass, c.role, c.resultRole));
    EXPECT_EQ(c.far, keysOf(names, "Name"));
  }
  // A role that no link has is an empty result, not an error as an undeclared class would be.
  EXPECT_TRUE(drain(m_client->referencesE(elementPath("a"), "Test_Link", "Nobody")).empty());
  // Class and role match in any case. a is Left in a-b and a-c, hence two.
  EXPECT_EQ(2u, drain(m_client->referencesE(elementPath("a"), "test_link", "LEFT")).size());
}

TEST_P(AssociationsTest, ASubclassInstanceIsReachedAndFilteredByItsClass) {
  // The path needs the real class and both keys. Test_Element with the Name alone does not address
  // this instance.
  CIMObjectPath s("Test_Special");
  s.addKey("Name", CIMValue(String("s"))).addKey("Serial", CIMValue(UInt32(7)));
  m_client->createInstance(link(elementPath("d"), s));
  // A result class also admits its subclasses, so Test_Element lets s through. The empty
  // association class sets no limit, and this link is the one d has.
  EXPECT_EQ(
      (std::vector<std::string>{"s"}),
      keysOf(pathsOf(drain(m_client->associatorsE(elementPath("d"), "", "Test_Element"))), "Name"));
  EXPECT_EQ(
      (std::vector<std::string>{"s"}),
      keysOf(drain(m_client->associatorNamesE(elementPath("d"), "", "Test_Special")), "Name"));
  // The same link is found from its Right end, by a path with a string key and an integer key.
  EXPECT_EQ(1u, drain(m_client->referencesE(s)).size());
}

// Every form of reference finds its target: without namespace, with the
// namespace in any case, and with a host (ignored). One to another
// namespace does not.
TEST_P(AssociationsTest, ReferencesInEveryFormFindTheirTarget) {
  // The class has to be declared before the first note is created; an undeclared class is refused.
  m_handle->addClasses(kNameSpace, CIMClassArray{noteClass()});
  CIMObjectPath local = elementPath("d");
  // Differs from kNameSpace by a leading slash and by case, and still means the same namespace.
  local.setNameSpace("/ROOT/Test");
  CIMObjectPath hosted = elementPath("d");
  hosted.setNameSpace(kNameSpace);
  hosted.setHost("elsewhere.example");
  CIMObjectPath foreign = elementPath("d");
  foreign.setNameSpace("root/other");
  // The four notes refer to the same Name and differ in Id, so the ids in the result tell which
  // forms were matched.
  m_client->createInstance(note("bare", elementPath("d")));
  m_client->createInstance(note("local", local));
  m_client->createInstance(note("hosted", hosted));
  m_client->createInstance(note("foreign", foreign));
  EXPECT_EQ((std::vector<std::string>{"bare", "local", "hosted"}),
            keysOf(drain(m_client->referenceNamesE(elementPath("d"), "Test_Note")), "Id"));
  // The path asked with is treated as leniently as the stored references: its host is ignored and
  // the case of its namespace does not matter.
  CIMObjectPath askedWithHost = elementPath("d");
  askedWithHost.setHost("any");
  askedWithHost.setNameSpace("Root/Test");
  EXPECT_EQ(3u, drain(m_client->referenceNamesE(askedWithHost, "Test_Note")).size());
}

// Only association instances are traversed: an ordinary instance that holds
// a reference to the object is neither a reference of it nor leads anywhere.
TEST_P(AssociationsTest, OnlyAssociationsAreTraversed) {
  CIMClass plain("Test_Remark");
  plain.addProperty(declare("Id", CIMDataType::STRING, true));
  CIMPropertyDecl about = declare("About", CIMDataType::REFERENCE);
  about.setReferenceClass("Test_Element");
  plain.addProperty(about);
  CIMClass derived("Test_SubNote", "Test_Note");  // an association by inheritance
  // Test_Note stands before Test_SubNote, which names it as superclass. A class whose superclass
  // is not declared is refused.
  m_handle->addClasses(kNameSpace, CIMClassArray{noteClass(), plain, derived});
  CIMInstance remark("Test_Remark");
  remark.setProperty("Id", CIMValue(String("r")));
  remark.setProperty("About", CIMValue(elementPath("d")));
  m_client->createInstance(remark);
  CIMInstance sub = note("s", elementPath("d"));
  // note() builds a Test_Note. Changing the class name is enough, because Test_SubNote inherits
  // both Id and About.
  sub.setClassName("Test_SubNote");
  m_client->createInstance(sub);
  // No class filter is given, so the remark "r" would appear here if it were traversed.
  EXPECT_EQ((std::vector<std::string>{"s"}),
            keysOf(drain(m_client->referenceNamesE(elementPath("d"))), "Id"));
}

TEST_P(AssociationsTest, TheIndexFollowsModifyDeleteAndTheFile) {
  m_handle->addClasses(kNameSpace, CIMClassArray{noteClass()});
  const CIMObjectPath n = m_client->createInstance(note("n", elementPath("a")));
  // The same Id makes it the same instance; what changes is About, from a to b.
  CIMInstance moved = note("n", elementPath("b"));
  moved.setPath(n);
  m_client->modifyInstance(moved);
  // The entry under the old target has to go, and the next line checks that one under the new
  // target has come.
  EXPECT_TRUE(drain(m_client->referenceNamesE(elementPath("a"), "Test_Note")).empty());
  EXPECT_EQ(1u, drain(m_client->referenceNamesE(elementPath("b"), "Test_Note")).size());

  // The note has moved to b, so these are the links of a in creation order, and links[0] is a-b.
  std::vector<CIMObjectPath> links = drain(m_client->referenceNamesE(elementPath("a")));
  m_client->deleteInstance(links[0]);
  // Reads after reopening, so the answers come from what was kept and not from the client that
  // made the changes. With a-b deleted, a-c and c-a remain.
  CIMClient again(reopen(), kNameSpace);
  EXPECT_EQ((std::vector<std::string>{"a", "c"}),
            keysOf(drain(again.referenceNamesE(elementPath("a"))), "Left"));
  EXPECT_EQ((std::vector<std::string>{"c", "a"}),
            keysOf(drain(again.referenceNamesE(elementPath("a"))), "Right"));
  EXPECT_EQ(1u, drain(again.referenceNamesE(elementPath("b"), "Test_Note")).size());
}

TEST_P(AssociationsTest, AFarEndThatIsGoneIsLeftOut) {
  // Deleting an element does not delete the links that refer to it: a-b and b-c now point to
  // nothing.
  m_client->deleteInstance(elementPath("b"));
  // With role Left the links are a-b and a-c. The far end of the first no longer exists, so c is
  // left, without an error for b.
  EXPECT_EQ((std::vector<std::string>{"c"}),
            keysOf(drain(m_client->associatorNamesE(elementPath("a"), "", "", "Left")), "Name"));
  // The associations are still there, also those of the object that is gone.
  EXPECT_EQ(2u, drain(m_client->referenceNamesE(elementPath("a"), "", "Left")).size());
  // The object asked about need not exist: b is gone, and its links a-b and b-c are still found.
  EXPECT_EQ(2u, drain(m_client->referencesE(elementPath("b"))).size());
}

TEST_P(AssociationsTest, PropertyListsSelectAndPathsStayWhole) {
  const StringArray only{String("Right")};
  const std::vector<CIMInstance> found = drain(m_client->referencesE(
      elementPath("b"), "", "", E_EXCLUDE_QUALIFIERS, E_EXCLUDE_CLASS_ORIGIN, &only));
  // b is Right in a-b and Left in b-c.
  ASSERT_EQ(2u, found.size());
  for (const CIMInstance& i : found) {
    ASSERT_EQ(1u, i.getProperties().size());
    // The list removes Left from the properties, but Left is also a key and the path keeps it.
    EXPECT_EQ(2u, i.getPath().getKeys().size());
  }
}

TEST_P(AssociationsTest, WrongArgumentsAreTheErrorsAServerGives) {
  struct Case {
    const char* what;
    // The call is stored and made later inside the try block, so its exception can be compared
    // with the code of its row.
    std::function<void()> call;
    int code;
  };
  // The code depends on which argument is wrong: an undeclared result class is an invalid
  // parameter for References but an invalid class for Associators. A path without keys stands for
  // the class itself, which is not supported here.
  const Case cases[] = {
      {"an object of an undeclared class",
       [&] { m_client->referencesE(CIMObjectPath("Nope").addKey("k", CIMValue(String("v")))); },
       CIM_ERR_INVALID_PARAMETER},
      {"an undeclared association class", [&] { m_client->associatorsE(elementPath("a"), "Nope"); },
       CIM_ERR_INVALID_PARAMETER},
      {"an undeclared result class of References",
       [&] { m_client->referenceNamesE(elementPath("a"), "Nope"); }, CIM_ERR_INVALID_PARAMETER},
      {"an undeclared result class of Associators",
       [&] { m_client->associatorNamesE(elementPath("a"), "", "Nope"); }, CIM_ERR_INVALID_CLASS},
      {"a class as the object", [&] { m_client->referencesE(CIMObjectPath("Test_Element")); },
       CIM_ERR_NOT_SUPPORTED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.call();
      // Reached when the call returns normally, which would otherwise pass unnoticed.
      ADD_FAILURE() << "no exception";
    } catch (const CIMException& e) {
      EXPECT_EQ(c.code, e.getErrNo()) << e.getMessage();
    }
  }
}

VELA_BOTH_BACKENDS(AssociationsTest);

// A file of the layout before the table of references gets the table, filled
// from its instances, when it is opened; traversals then find what it held.
TEST(SqliteReferenceTableTest, AFileOfThePreviousLayoutIsBroughtUpToDate) {
  // Declared first and so destroyed last, after the reopened client below has let go of the file.
  TemporaryDirectory dir;
  const std::string file = dir.file("old.db");
  {
    // The client lives in a block of its own, so it is gone before sqlite3 changes the file.
    CIMClient client(EmbeddedHandle::open(String("sqlite:" + file), kNameSpace), kNameSpace);
    static_cast<EmbeddedHandle&>(client.getHandle()).addClasses(kNameSpace, elementClasses());
    client.createInstance(element("a", 1));
    client.createInstance(element("b", 1));
    client.createInstance(link(elementPath("a"), elementPath("b")));
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open(file.c_str(), &db));
  // Takes the file back to the earlier layout: no table of references, and 1 as the stored
  // version.
  ASSERT_EQ(SQLITE_OK, sqlite3_exec(db,
                                    "DROP TABLE instance_references;"
                                    "UPDATE vela_repository SET value = 1 WHERE name = 'version';",
                                    nullptr, nullptr, nullptr));
  sqlite3_close(db);
  CIMClient reopened(EmbeddedHandle::open(String("sqlite:" + file), kNameSpace), kNameSpace);
  // The rows for this link were dropped with the table, so finding b shows that they were rebuilt
  // from the stored instance.
  EXPECT_EQ((std::vector<std::string>{"b"}),
            keysOf(drain(reopened.associatorNamesE(elementPath("a"))), "Name"));
  ASSERT_EQ(SQLITE_OK, sqlite3_open(file.c_str(), &db));
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "SELECT value FROM vela_repository WHERE name = 'version'", -1, &stmt,
                     nullptr);
  ASSERT_EQ(SQLITE_ROW, sqlite3_step(stmt));
  // Opening has also moved the stored version from the 1 set above to 2.
  EXPECT_EQ(2, sqlite3_column_int(stmt, 0));
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}

// The lookup of the instances referring to a target reads the index, not the
// table: what keeps a traversal's cost that of its result.
TEST(SqliteReferenceTableTest, TheLookupByTargetUsesItsIndex) {
  TemporaryDirectory dir;
  const std::string file = dir.file("plan.db");
  { EmbeddedHandle::open(String("sqlite:" + file), kNameSpace); }
  sqlite3* db = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open(file.c_str(), &db));
  sqlite3_stmt* stmt = nullptr;
  // EXPLAIN QUERY PLAN reports how SQLite would run the statement without running it, so ?1 needs
  // no value and the tables may be empty.
  ASSERT_EQ(SQLITE_OK,
            sqlite3_prepare_v2(db,
                               "EXPLAIN QUERY PLAN SELECT i.id, i.class, i.path, i.instance, r.role"
                               " FROM instance_references r JOIN instances i ON i.id = r.instance"
                               " WHERE r.target = ?1 ORDER BY r.instance",
                               -1, &stmt, nullptr));
  std::string plan;
  // Each row is one step of the plan, and column 3 holds its description in words.
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    plan += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3));
    plan += "\n";
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  EXPECT_NE(std::string::npos, plan.find("USING INDEX instance_references_by_target")) << plan;
  // SQLite writes SCAN for a step that goes through a whole table and SEARCH for one that looks
  // rows up. The plan may have no SCAN on either side of the join.
  EXPECT_EQ(std::string::npos, plan.find("SCAN")) << plan;
}

}  // namespace
}  // namespace embedded_test
