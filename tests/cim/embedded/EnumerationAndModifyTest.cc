// Enumerations in creation order, deep and shallow over a subclass; what
// modify stores with and without a property list; property lists on reads.

#include <gtest/gtest.h>

#include "RepositoryFixture.h"

namespace embedded_test {
namespace {

using namespace cim;

// Stores a few instances, reads them back through a reopened repository, and compares names,
// property order and values with short literal lists. The names overloads and propertyNames turn
// results into such lists. EnumerationTest covers the order and depth of enumerations, the handler
// form and property lists on reads. ModifyTest starts from one stored instance, changes it through
// m_client, and looks at the outcome through stored(), which opens the repository again.
std::vector<std::string> names(CIMInstanceEnumeration e) {
  std::vector<std::string> out;
  while (e.hasMoreElements())
    out.push_back(e.nextElement().getPropertyValue("Name").toString().toStdString());
  return out;
}

// A path has no properties, so this overload reads the Name key instead.
std::vector<std::string> names(CIMObjectPathEnumeration e) {
  std::vector<std::string> out;
  while (e.hasMoreElements())
    out.push_back(e.nextElement().getKeyValue("Name").toString().toStdString());
  return out;
}

// Keeps the order in which the instance holds its properties, so comparisons check the order as
// well as the presence.
std::vector<std::string> propertyNames(const CIMInstance& i) {
  std::vector<std::string> out;
  for (const CIMProperty& p : i.getProperties())
    out.push_back(p.getName().toString().toStdString());
  return out;
}

// Short enough for expected values written in place. Inside a test macro they need parentheses
// around them, because the preprocessor would otherwise split the argument at the commas in the
// braces.
typedef std::vector<std::string> Names;

class EnumerationTest : public BackendTest {
 protected:
  // Names chosen so that creation order is neither alphabetical nor grouped by class.
  void createMixed() {
    // Test_Element itself gets m, x and b, and its subclass Test_Special gets c and a, in turn.
    // Sorting by name or by class would therefore show up in the expected lists.
    m_client->createInstance(element("m", 1));
    m_client->createInstance(special("c", 1, ""));
    m_client->createInstance(element("x", 2));
    m_client->createInstance(special("a", 2, ""));
    m_client->createInstance(element("b", 3));
  }
};
VELA_BOTH_BACKENDS(EnumerationTest);

TEST_P(EnumerationTest, DeepIncludesSubclassesInCreationOrder) {
  createMixed();
  // The reader works after a reopen, so the order has to come from what the repository keeps.
  CIMClient reader(reopen(), kNameSpace);
  EXPECT_EQ(names(reader.enumInstancesE("Test_Element", E_DEEP)), (Names{"m", "c", "x", "a", "b"}));
  EXPECT_EQ(names(reader.enumInstanceNamesE("Test_Element")), (Names{"m", "c", "x", "a", "b"}));
}

TEST_P(EnumerationTest, ShallowGivesOnlyTheClassItself) {
  createMixed();
  CIMClient reader(reopen(), kNameSpace);
  EXPECT_EQ(names(reader.enumInstancesE("Test_Element", E_SHALLOW)), (Names{"m", "x", "b"}));
  // The class name is matched in any case. Test_Special has no subclass with instances, so shallow
  // and deep agree for it.
  EXPECT_EQ(names(reader.enumInstancesE("TEST_SPECIAL", E_SHALLOW)), (Names{"c", "a"}));
  EXPECT_EQ(names(reader.enumInstancesE("Test_Special", E_DEEP)), (Names{"c", "a"}));
  EXPECT_EQ(names(reader.enumInstanceNamesE("Test_Special")), (Names{"c", "a"}));
  // A declared class without instances gives an empty enumeration, not an error.
  EXPECT_EQ(reader.enumInstancesE("Test_Link").numberOfElements(), 0u);
}

TEST_P(EnumerationTest, ModifyKeepsThePlaceAndDeleteThenCreateMovesToTheEnd) {
  createMixed();
  CIMInstance m =
      m_client->getInstance(CIMObjectPath("Test_Element").addKey("Name", CIMValue("m")));
  m.setProperty("Count", CIMValue(UInt16(100)));
  // m was created first and stays first, although its content is replaced.
  m_client->modifyInstance(m);
  // Both keys are needed to address c. The create that follows uses the same keys but makes a new
  // instance, so c goes from second place to last: m, x, a, b, c.
  m_client->deleteInstance(
      CIMObjectPath("Test_Special").addKey("Name", CIMValue("c")).addKey("Serial", CIMValue(1u)));
  m_client->createInstance(special("c", 1, "again"));

  CIMClient reader(reopen(), kNameSpace);
  EXPECT_EQ(names(reader.enumInstancesE("Test_Element")), (Names{"m", "x", "a", "b", "c"}));
}

TEST_P(EnumerationTest, EnumeratedInstancesRememberTheirPaths) {
  CIMObjectPath created = m_client->createInstance(special("c", 1, ""));
  CIMClient reader(reopen(), kNameSpace);
  // The class asked for is the superclass, but the remembered path must name Test_Special with
  // both its keys, as createInstance returned it.
  CIMInstance i = reader.enumInstancesE("Test_Element").nextElement();
  EXPECT_EQ(i.getPath().toString(), created.toString());
  EXPECT_EQ(reader.enumInstanceNamesE("Test_Element").nextElement().toString(), created.toString());
}

// Results arrive through a handler one at a time, after the repository is
// unlocked: a handler may call back into the same handle.
TEST_P(EnumerationTest, HandlerMayUseTheHandle) {
  createMixed();
  struct Reader : CIMInstanceResultHandlerIFC {
    CIMClient* client;
    Names seen;
    void doHandle(const CIMInstance& i) override {
      // A read nested in the running enumeration. It would block or fail if the repository were
      // still locked while results are handed over.
      seen.push_back(
          client->getInstance(i.getPath()).getPropertyValue("Name").toString().toStdString());
    }
  } reader;
  // Has to be set before the enumeration starts, since doHandle uses it from the first result. The
  // pointer does not own the client.
  reader.client = m_client.get();
  m_client->enumInstances("Test_Element", reader, E_SHALLOW);
  EXPECT_EQ(reader.seen, (Names{"m", "x", "b"}));
}

TEST_P(EnumerationTest, PropertyListSelectsPropertiesInStoredOrder) {
  CIMInstance sent = element("a", 1);
  // Tags goes in after the properties set by element(), so it follows Name in the stored order.
  sent.setProperty("Tags", CIMValue(StringArray{"t"}));
  CIMObjectPath path = m_client->createInstance(sent);
  // Names the properties in the reverse of their stored order, one in other case and one that does
  // not exist. The unknown name is ignored, and the result follows the stored order: Name, Tags.
  const StringArray list{"tags", "Name", "Undeclared"};
  CIMClient reader(reopen(), kNameSpace);

  CIMInstance got = reader.getInstance(path, E_NOT_LOCAL_ONLY, E_EXCLUDE_QUALIFIERS,
                                       E_EXCLUDE_CLASS_ORIGIN, &list);
  EXPECT_EQ(propertyNames(got), (Names{"Name", "Tags"}));
  EXPECT_TRUE(got.getPath().equals(path));
  CIMInstance listed = reader
                           .enumInstancesE("Test_Element", E_DEEP, E_NOT_LOCAL_ONLY,
                                           E_EXCLUDE_QUALIFIERS, E_EXCLUDE_CLASS_ORIGIN, &list)
                           .nextElement();
  EXPECT_EQ(propertyNames(listed), (Names{"Name", "Tags"}));
  // An empty list is not the same as no list: it selects no property at all.
  const StringArray none;
  EXPECT_EQ(propertyNames(reader.getInstance(path, E_NOT_LOCAL_ONLY, E_EXCLUDE_QUALIFIERS,
                                             E_EXCLUDE_CLASS_ORIGIN, &none)),
            Names{});
}

class ModifyTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    CIMInstance sent("Test_Element");
    // Tags is sent before the key on purpose of order: Tags, Name, Count is what is stored, and
    // the tests below compare against it.
    sent.setProperty("Tags", CIMValue(StringArray{"t1"}));
    sent.setProperty("Name", CIMValue("a"));
    sent.setProperty("Count", CIMValue(UInt16(1)));
    m_path = m_client->createInstance(sent);
  }
  // Opens the repository again for each look, so a test sees what was stored and not the instance
  // it still holds.
  CIMInstance stored() { return CIMClient(reopen(), kNameSpace).getInstance(m_path); }

  // The path that createInstance returned, by which stored() finds the instance.
  CIMObjectPath m_path;
};
VELA_BOTH_BACKENDS(ModifyTest);

TEST_P(ModifyTest, WithoutAListTheInstanceSentIsStored) {
  CIMInstance changed = m_client->getInstance(m_path);
  // Without a list, modify replaces instead of merging: a property missing from the instance sent
  // disappears from the store.
  changed.removeProperty("Tags");
  changed.setProperty("Count", CIMValue(UInt16(2)));
  m_client->modifyInstance(changed);
  CIMInstance got = stored();
  EXPECT_EQ(propertyNames(got), (Names{"Name", "Count"}));
  EXPECT_EQ(got.getPropertyValue("Count"), CIMValue(UInt16(2)));
}

TEST_P(ModifyTest, AnInstanceWithoutAPathIsAddressedByItsKeys) {
  CIMInstance changed = element("a", 3);
  // Guards the premise of the test: with a path already set, the keys would not be what finds the
  // instance.
  ASSERT_FALSE(changed.getPath());
  m_client->modifyInstance(changed);
  // Equality with the instance sent also means that the Tags from SetUp are gone.
  EXPECT_EQ(stored(), changed);
}

TEST_P(ModifyTest, KeysTheInstanceOmitsAreKept) {
  // Name is left out of the properties and is known from the path alone. It is put back behind
  // Count, hence the order Count, Name, while the omitted Tags is not a key and is dropped.
  CIMInstance changed("Test_Element");
  changed.setProperty("Count", CIMValue(UInt16(4)));
  changed.setPath(m_path);
  m_client->modifyInstance(changed);
  CIMInstance got = stored();
  EXPECT_EQ(propertyNames(got), (Names{"Count", "Name"}));
  EXPECT_EQ(got.getPropertyValue("Name"), CIMValue("a"));
  EXPECT_TRUE(got.getPath().equals(m_path));
}

TEST_P(ModifyTest, WithAListOnlyTheListedPropertiesChange) {
  CIMInstance changed = m_client->getInstance(m_path);
  changed.setProperty("Count", CIMValue(UInt16(9)));
  // Tags is not in the list, so this value must not reach the store; "t1" stays.
  changed.setProperty("Tags", CIMValue(StringArray{"ignored"}));
  // Listed names match in any case. Count is changed where it stands, so the order remains Tags,
  // Name, Count.
  const StringArray list{"COUNT"};
  m_client->modifyInstance(changed, E_INCLUDE_QUALIFIERS, &list);
  CIMInstance got = stored();
  EXPECT_EQ(propertyNames(got), (Names{"Tags", "Name", "Count"}));
  EXPECT_EQ(got.getPropertyValue("Count"), CIMValue(UInt16(9)));
  EXPECT_EQ(got.getPropertyValue("Tags"), CIMValue(StringArray{"t1"}));
}

TEST_P(ModifyTest, AListedPropertyTheInstanceLacksIsRemovedAndANewOneAppended) {
  CIMInstance changed("Test_Element");
  changed.setProperty("Name", CIMValue("a"));
  // Neither name is in the instance sent, so both are removed from the store. Name is not listed
  // and stays.
  const StringArray list{"Tags", "Count"};
  m_client->modifyInstance(changed, E_INCLUDE_QUALIFIERS, &list);
  EXPECT_EQ(propertyNames(stored()), (Names{"Name"}));

  // Tags was first before its removal; added again, it goes behind Name. Count is listed and
  // absent on both sides, which is no error.
  changed.setProperty("Tags", CIMValue(StringArray{"new"}));
  m_client->modifyInstance(changed, E_INCLUDE_QUALIFIERS, &list);
  EXPECT_EQ(propertyNames(stored()), (Names{"Name", "Tags"}));
}

TEST_P(ModifyTest, AnUnchangedKeyIsNoKeyChange) {
  CIMInstance changed = m_client->getInstance(m_path);
  // The key is compared by value, with its name in any case, so sending it along does not count as
  // an attempt to change it.
  changed.setProperty("NAME", CIMValue("a"));  // same value, name spelled otherwise
  changed.setProperty("Count", CIMValue(UInt16(5)));
  EXPECT_NO_THROW(m_client->modifyInstance(changed));
  EXPECT_EQ(stored().getPropertyValue("Count"), CIMValue(UInt16(5)));
}

}  // namespace
}  // namespace embedded_test
