// Instance paths built from class declarations, lookups that ignore case and
// key order, and the CIMException of each error, which leaves the store as
// it was.

#include <gtest/gtest.h>

#include <functional>

#include "RepositoryFixture.h"

namespace embedded_test {
namespace {

using namespace cim;

// Checks how instances are addressed and how operations fail, largely through tables of cases.
// PathsTest looks at the path that createInstance returns and at which other spellings of it still
// find the instance. ErrorsTest stores a small set of instances, takes a snapshot of instances and
// declarations, and runs one failing operation after another. After each it compares the error
// code and part of the message, then reopens the repository and compares it with the snapshot.
class PathsTest : public BackendTest {};
VELA_BOTH_BACKENDS(PathsTest);

TEST_P(PathsTest, PathHasInheritedKeysFirstInDeclarationOrderAndTheNamespace) {
  CIMInstance sent("test_SPECIAL");  // class spelled differently from its declaration
  // The properties come in another order and case than the keys in the declarations. The path must
  // still have Name before Serial, spelled as declared.
  sent.setProperty("note", CIMValue("n"));
  sent.setProperty("SERIAL", CIMValue(7u));
  sent.setProperty("name", CIMValue("s"));

  CIMObjectPath path = m_client->createInstance(sent);

  // In text a numeric key is quoted like a string. The check of the key value below shows that it
  // is still a number.
  EXPECT_EQ(path.toString(), String("/root/test:Test_Special.Name=\"s\",Serial=\"7\""));
  ASSERT_EQ(path.getKeys().size(), 2u);
  EXPECT_EQ(path.getKeys()[0].getName().toString(), String("Name"));
  EXPECT_EQ(path.getKeys()[1].getValue(), CIMValue(7u));
}

TEST_P(PathsTest, ReturnedPathFindsTheInstanceAndIsItsRememberedPath) {
  CIMObjectPath path = m_client->createInstance(special("s", 7, "n"));
  // Goes to the handle directly, which takes the namespace as an argument, where a CIMClient
  // brings its own. The null pointer means that no property list is given.
  CIMInstance got = reopen()->getInstance(kNameSpace, path, E_NOT_LOCAL_ONLY, E_EXCLUDE_QUALIFIERS,
                                          E_EXCLUDE_CLASS_ORIGIN, nullptr);
  EXPECT_TRUE(got.getPath().equals(path)) << got.getPath().toString();
  EXPECT_EQ(got.getPath().getNameSpace(), String(kNameSpace));
}

// Paths that address the stored Test_Special.Name="s",Serial=7, or not.
struct LookupCase {
  const char* what;
  CIMObjectPath path;
  // False stands for CIM_ERR_NOT_FOUND in particular; another error fails the test.
  bool found;
};

// Takes values instead of plain types, so a row can give the same key as another type.
CIMObjectPath specialPath(const CIMValue& name, const CIMValue& serial) {
  CIMObjectPath p("Test_Special");
  p.addKey("Name", name);
  p.addKey("Serial", serial);
  return p;
}

std::vector<LookupCase> lookupCases() {
  CIMObjectPath reordered("TEST_special");
  reordered.addKey("serial", CIMValue(7u));
  reordered.addKey("NAME", CIMValue("s"));
  CIMObjectPath withNamespace = specialPath(CIMValue("s"), CIMValue(7u));
  // Case and the slashes at both ends do not matter in a namespace.
  withNamespace.setNameSpace("/ROOT/Test/");
  CIMObjectPath otherNamespace = specialPath(CIMValue("s"), CIMValue(7u));
  otherNamespace.setNameSpace("root/other");
  CIMObjectPath missingKey("Test_Special");
  missingKey.addKey("Name", CIMValue("s"));
  // Note has the value "n" in the stored instance, but it is not a key, so a path that includes it
  // does not match.
  CIMObjectPath extraKey = specialPath(CIMValue("s"), CIMValue(7u));
  extraKey.addKey("Note", CIMValue("n"));
  // Name is the complete key of Test_Element, so this path is well formed. It does not match
  // because the stored instance belongs to the subclass.
  CIMObjectPath superclass("Test_Element");
  superclass.addKey("Name", CIMValue("s"));
  // Numeric keys match by value whatever their width: 7 as uint32, as uint64 or untyped. The
  // string "7" is not a number and does not match. String values must agree in case, though class
  // and key names need not.
  return {
      {"exact", specialPath(CIMValue("s"), CIMValue(7u)), true},
      {"class and key names in other case, keys in other order", reordered, true},
      {"the same namespace spelled otherwise", withNamespace, true},
      {"untyped numeric key, as decoded from the wire",
       specialPath(CIMValue("s"), CIMValue::untypedNumeric("7")), true},
      {"integer key of another width", specialPath(CIMValue("s"), CIMValue(UInt64(7))), true},
      {"string value differs in case", specialPath(CIMValue("S"), CIMValue(7u)), false},
      {"other key value", specialPath(CIMValue("s"), CIMValue(8u)), false},
      {"key given as a string", specialPath(CIMValue("s"), CIMValue("7")), false},
      {"a key missing", missingKey, false},
      {"an extra key", extraKey, false},
      {"superclass name with the inherited key", superclass, false},
      {"another namespace", otherNamespace, false},
  };
}

TEST_P(PathsTest, LookupMatchesKeysAsASetIgnoringNameCase) {
  // A neighbour in another namespace, with another key value.
  m_handle->addClasses("root/other", elementClasses());
  // Serial 8 exists in root/other alone. A lookup that overlooked the namespace would find it for
  // the row with the other key value, and would find the instance of root/test for the row with
  // the other namespace.
  CIMClient(m_handle, "root/other").createInstance(special("s", 8, "other"));
  m_client->createInstance(special("s", 7, "n"));
  for (const LookupCase& c : lookupCases()) {
    SCOPED_TRACE(c.what);
    if (c.found) {
      CIMInstance got = m_client->getInstance(c.path);
      // The neighbour's Note is "other", so "n" proves that the right instance was found.
      EXPECT_EQ(got.getPropertyValue("Note"), CIMValue("n"));
    } else {
      try {
        m_client->getInstance(c.path);
        ADD_FAILURE() << "found " << c.path.toString();
      } catch (const CIMException& e) {
        // A missing or an extra key is reported as not found too, not as an invalid parameter.
        EXPECT_EQ(e.getErrNo(), CIM_ERR_NOT_FOUND) << e.what();
      }
    }
  }
}

TEST_P(PathsTest, ReferenceKeysNestTheirOwnKeys) {
  CIMObjectPath a = m_client->createInstance(element("a", 1));
  CIMObjectPath b = m_client->createInstance(special("b", 2, ""));
  CIMInstance link("Test_Link");
  // The paths returned by createInstance include the namespace, so the link is stored with full
  // references.
  link.setProperty("Left", CIMValue(a));
  link.setProperty("Right", CIMValue(b));
  CIMObjectPath path = m_client->createInstance(link);

  EXPECT_EQ(path.getKeyValue("Right").toCIMObjectPath(), b);
  // The same references without their namespace address the same link.
  CIMObjectPath localA = a, localB = b;
  // Clears the namespace in the copies, while the stored references keep theirs. Both forms must
  // count as the same key.
  localA.setNameSpace("");
  localB.setNameSpace("");
  CIMObjectPath lookup("Test_Link");
  // The keys are added in the reverse order, which must not matter for reference keys either.
  lookup.addKey("Right", CIMValue(localB));
  lookup.addKey("Left", CIMValue(localA));
  EXPECT_NO_THROW(m_client->getInstance(lookup));
  // A reference to another instance does not.
  lookup.addKey("Right", CIMValue(a));
  // Right now names a instead of b, and no link from a to a was created.
  EXPECT_THROW(m_client->getInstance(lookup), CIMException);
}

TEST_P(PathsTest, NamespacesAreSeparate) {
  m_handle->addClasses("root/other", elementClasses());
  CIMClient other(m_handle, "root/other");
  m_client->createInstance(element("a", 1));
  // The keys equal those of the instance above; the different Count tells the two apart when they
  // are read.
  other.createInstance(element("a", 2));  // no clash: another namespace

  EXPECT_EQ(m_client->enumInstancesE("Test_Element").nextElement().getPropertyValue("Count"),
            CIMValue(UInt16(1)));
  EXPECT_EQ(other.enumInstancesE("Test_Element").nextElement().getPropertyValue("Count"),
            CIMValue(UInt16(2)));
  CIMClient undeclared(m_handle, "root/none");
  try {
    // Using an unknown namespace does not create it. As it declares no class, the error is the one
    // for an undeclared class.
    undeclared.createInstance(element("a", 3));
    FAIL() << "created in a namespace that declares no class";
  } catch (const CIMException& e) {
    EXPECT_EQ(e.getErrNo(), CIM_ERR_INVALID_CLASS);
  }
}

// One failing operation: the code it must throw and a part of the
// description that names the object.
struct ErrorCase {
  const char* what;
  // Receives the client and the handle. Rows about instances use the client, rows that declare
  // classes need the handle.
  std::function<void(CIMClient&, EmbeddedHandle&)> operation;
  int code;
  // Searched for in the message, so it may be a fragment; it is chosen to name the object or the
  // reason.
  const char* described;
};

CIMObjectPath elementPath(const char* name) {
  CIMObjectPath p("Test_Element");
  p.addKey("Name", CIMValue(name));
  return p;
}

// Needs the instance a in the store. The result remembers its path, so a row can change the Name
// property while modify still addresses a.
CIMInstance storedA(CIMClient& c) { return c.getInstance(elementPath("a")); }

// The rows rely on a, on s with Serial 7 and on the link, which the test creates first. As no row
// may change anything, their order does not matter; a new row must fail and leave the store as it
// found it.
const ErrorCase kErrors[] = {
    {"duplicate create", [](CIMClient& c, EmbeddedHandle&) { c.createInstance(element("a", 9)); },
     CIM_ERR_ALREADY_EXISTS, "Test_Element.Name=\"a\" already exists"},
    {"duplicate create, names spelled otherwise",
     [](CIMClient& c, EmbeddedHandle&) {
       // The message gives the class and key as declared, Test_Element.Name, not as they were
       // spelled here.
       CIMInstance i("TEST_ELEMENT");
       i.setProperty("NAME", CIMValue("a"));
       c.createInstance(i);
     },
     CIM_ERR_ALREADY_EXISTS, "Test_Element.Name=\"a\""},
    {"duplicate create of a subclass instance",
     [](CIMClient& c, EmbeddedHandle&) { c.createInstance(special("s", 7, "again")); },
     CIM_ERR_ALREADY_EXISTS, "Test_Special.Name=\"s\",Serial=\"7\""},
    {"get of an absent instance",
     [](CIMClient& c, EmbeddedHandle&) { c.getInstance(elementPath("zz")); }, CIM_ERR_NOT_FOUND,
     "/root/test:Test_Element.Name=\"zz\" does not exist"},
    {"delete of an absent instance",
     [](CIMClient& c, EmbeddedHandle&) { c.deleteInstance(elementPath("zz")); }, CIM_ERR_NOT_FOUND,
     "Test_Element.Name=\"zz\""},
    {"modify of an absent instance",
     [](CIMClient& c, EmbeddedHandle&) { c.modifyInstance(element("zz", 1)); }, CIM_ERR_NOT_FOUND,
     "Test_Element.Name=\"zz\""},
    {"modify at a path that is gone",
     [](CIMClient& c, EmbeddedHandle&) {
       CIMInstance i = storedA(c);
       i.setPath(elementPath("gone"));
       // Path and Name are changed together. Were Name left as "a", the instance would disagree
       // with its own path, and that is a different error from the missing target meant here.
       i.setProperty("Name", CIMValue("gone"));
       c.modifyInstance(i);
     },
     CIM_ERR_NOT_FOUND, "Name=\"gone\""},
    {"create of an undeclared class",
     [](CIMClient& c, EmbeddedHandle&) { c.createInstance(CIMInstance("Test_Unknown")); },
     CIM_ERR_INVALID_CLASS, "Test_Unknown is not declared in namespace root/test"},
    {"get of an undeclared class",
     [](CIMClient& c, EmbeddedHandle&) { c.getInstance(CIMObjectPath("Test_Unknown")); },
     CIM_ERR_INVALID_CLASS, "Test_Unknown"},
    {"modify of an undeclared class",
     [](CIMClient& c, EmbeddedHandle&) { c.modifyInstance(CIMInstance("Test_Unknown")); },
     CIM_ERR_INVALID_CLASS, "Test_Unknown"},
    {"delete of an undeclared class",
     [](CIMClient& c, EmbeddedHandle&) { c.deleteInstance(CIMObjectPath("Test_Unknown")); },
     CIM_ERR_INVALID_CLASS, "Test_Unknown"},
    {"enumInstances of an undeclared class",
     [](CIMClient& c, EmbeddedHandle&) { c.enumInstancesE("Test_Unknown"); }, CIM_ERR_INVALID_CLASS,
     "Test_Unknown"},
    {"enumInstanceNames of an undeclared class",
     [](CIMClient& c, EmbeddedHandle&) { c.enumInstanceNamesE("Test_Unknown"); },
     CIM_ERR_INVALID_CLASS, "Test_Unknown"},
    {"create without a key property",
     [](CIMClient& c, EmbeddedHandle&) {
       CIMInstance i("Test_Element");
       // Gives a valid property but no key, so the missing Name is the one thing wrong.
       i.setProperty("Count", CIMValue(UInt16(1)));
       c.createInstance(i);
     },
     CIM_ERR_INVALID_PARAMETER,
     "Key property Name of class Test_Element in namespace root/test is missing"},
    {"create without an inherited key property",
     [](CIMClient& c, EmbeddedHandle&) {
       CIMInstance i("Test_Special");
       // The key declared by Test_Special itself is present; the one from the superclass is
       // checked as well.
       i.setProperty("Serial", CIMValue(1u));
       c.createInstance(i);
     },
     CIM_ERR_INVALID_PARAMETER, "Key property Name"},
    {"create with a NULL key property",
     [](CIMClient& c, EmbeddedHandle&) {
       CIMInstance i("Test_Element");
       // The property is there and typed, but has no value. The message says NULL, where an absent
       // key is called missing.
       i.setProperty(CIMProperty("Name", CIMValue(CIMNULL), CIMDataType::STRING));
       c.createInstance(i);
     },
     CIM_ERR_INVALID_PARAMETER,
     "Key property Name of class Test_Element in namespace root/test is NULL"},
    {"create with an undeclared property",
     [](CIMClient& c, EmbeddedHandle&) {
       // The key is new, so the create cannot fail as a duplicate before the property is looked
       // at.
       CIMInstance i = element("b", 1);
       i.setProperty("Colour", CIMValue("red"));
       c.createInstance(i);
     },
     CIM_ERR_INVALID_PARAMETER, "Property Colour is not declared by class Test_Element"},
    {"create with a property of the subclass on the superclass",
     [](CIMClient& c, EmbeddedHandle&) {
       CIMInstance i = element("b", 1);
       // Serial is declared by the subclass, and a Test_Element does not get it from below.
       i.setProperty("Serial", CIMValue(1u));
       c.createInstance(i);
     },
     CIM_ERR_INVALID_PARAMETER, "Property Serial is not declared"},
    {"create with a property given twice",
     [](CIMClient& c, EmbeddedHandle&) {
       CIMInstance i("Test_Element");
       // The names differ in case alone and so mean one property. setProperties hands both over
       // together.
       i.setProperties({CIMProperty("Name", CIMValue("b")), CIMProperty("NAME", CIMValue("c"))});
       c.createInstance(i);
     },
     CIM_ERR_INVALID_PARAMETER, "given twice"},
    {"modify with an undeclared property",
     [](CIMClient& c, EmbeddedHandle&) {
       CIMInstance i = storedA(c);
       i.setProperty("Colour", CIMValue("red"));
       c.modifyInstance(i);
     },
     CIM_ERR_INVALID_PARAMETER, "Colour"},
    {"modify at a path of another class",
     [](CIMClient& c, EmbeddedHandle&) {
       CIMInstance i = storedA(c);
       // The path remembered by the instance still names Test_Element, so the path and the
       // instance now disagree.
       i.setClassName("Test_Special");
       c.modifyInstance(i);
     },
     CIM_ERR_INVALID_PARAMETER, "another class"},
    {"modify changing a key value",
     [](CIMClient& c, EmbeddedHandle&) {
       CIMInstance i = storedA(c);
       i.setProperty("Name", CIMValue("b"));
       // Count is an allowed change, but it must not be stored when the key change is refused.
       i.setProperty("Count", CIMValue(UInt16(5)));
       c.modifyInstance(i);
     },
     CIM_ERR_FAILED, "Attempted to modify a key property"},
    {"modify changing a key value, with a property list",
     [](CIMClient& c, EmbeddedHandle&) {
       CIMInstance i = storedA(c);
       i.setProperty("Name", CIMValue("b"));
       // Name is not listed and would not be written, yet its different value is still an error.
       StringArray list{"Count"};
       c.modifyInstance(i, E_INCLUDE_QUALIFIERS, &list);
     },
     CIM_ERR_FAILED,
     "Attempted to modify a key property: Name of /root/test:Test_Element.Name=\"a\""},
    {"modify setting a key to NULL",
     [](CIMClient& c, EmbeddedHandle&) {
       CIMInstance i = storedA(c);
       // Removing the value of a key counts as changing it, so the code is the one for a key
       // change and not the invalid parameter that create gives.
       i.setProperty(CIMProperty("Name", CIMValue(CIMNULL), CIMDataType::STRING));
       c.modifyInstance(i);
     },
     CIM_ERR_FAILED, "Attempted to modify a key property"},
    {"modify changing an inherited key of a subclass instance",
     [](CIMClient& c, EmbeddedHandle&) {
       CIMObjectPath p("Test_Special");
       p.addKey("Name", CIMValue("s"));
       p.addKey("Serial", CIMValue(7u));
       CIMInstance i = c.getInstance(p);
       // s is stored with Serial 7. A change to the second key is refused like one to the first,
       // and the message names the key.
       i.setProperty("Serial", CIMValue(8u));
       c.modifyInstance(i);
     },
     CIM_ERR_FAILED, "Attempted to modify a key property: Serial"},
    {"create with a value of another integer type",
     [](CIMClient& c, EmbeddedHandle&) {
       CIMInstance i = element("b", 1);
       // The value 1 would fit a uint16, but a typed value must have the declared type exactly. No
       // narrowing is tried.
       i.setProperty("Count", CIMValue(1u));
       c.createInstance(i);
     },
     CIM_ERR_TYPE_MISMATCH,
     "Property Count of class Test_Element in namespace root/test is declared uint16 but given a "
     "uint32 value"},
    {"create with a scalar for an array",
     [](CIMClient& c, EmbeddedHandle&) {
       CIMInstance i = element("b", 1);
       // Tags is declared as an array of strings, and a single string is not taken for an array of
       // one.
       i.setProperty("Tags", CIMValue("x"));
       c.createInstance(i);
     },
     CIM_ERR_TYPE_MISMATCH, "declared string[] but given a string value"},
    {"create with an untyped number too large for its type",
     [](CIMClient& c, EmbeddedHandle&) {
       CIMInstance i = element("b", 1);
       // An untyped number takes the declared type if it fits. The largest uint16 is 65535, so
       // 70000 is refused.
       i.setProperty("Count", CIMValue::untypedNumeric("70000"));
       c.createInstance(i);
     },
     CIM_ERR_TYPE_MISMATCH, "70000 does not fit uint16"},
    {"modify with a value of another type",
     [](CIMClient& c, EmbeddedHandle&) {
       CIMInstance i = storedA(c);
       i.setProperty("Count", CIMValue("many"));
       c.modifyInstance(i);
     },
     CIM_ERR_TYPE_MISMATCH, "Count"},
    {"get of a null path",
     [](CIMClient& c, EmbeddedHandle&) { c.getInstance(CIMObjectPath(CIMNULL)); },
     CIM_ERR_INVALID_PARAMETER, "the path names no instance"},
    {"a class whose superclass is not declared",
     [](CIMClient&, EmbeddedHandle& h) {
       // Test_Good is valid and comes first, yet must not remain after the call fails. The
       // comparison of declarations in the test would show it.
       h.addClasses(kNameSpace, {CIMClass("Test_Good"), CIMClass("Test_Orphan", "Test_Nowhere")});
     },
     CIM_ERR_INVALID_SUPERCLASS, "Test_Orphan names the superclass Test_Nowhere"},
    {"a redeclaration making a class its own ancestor",
     [](CIMClient&, EmbeddedHandle& h) {
       // The first two classes are fine by themselves. The third puts Test_Top under Test_Below,
       // which is already under Test_Top, and so closes a circle. The whole array must be refused,
       // including the first two.
       h.addClasses(kNameSpace, {CIMClass("Test_Top"), CIMClass("Test_Below", "Test_Top"),
                                 CIMClass("Test_Top", "Test_Below")});
     },
     CIM_ERR_INVALID_SUPERCLASS, "Test_Top would be its own superclass"},
    {"a changed declaration of a class with instances",
     [](CIMClient&, EmbeddedHandle& h) {
       CIMClassArray changed = elementClasses();
       // Element 0 is Test_Element, which has an instance in the store. An added property makes
       // the declaration differ, and that is refused while instances exist.
       changed[0].addProperty(declare("Colour", CIMDataType::STRING));
       h.addClasses(kNameSpace, changed);
     },
     CIM_ERR_CLASS_HAS_INSTANCES, "Test_Element"},
};

// Each class's name, superclass and property names: changes when a
// declaration is added or replaced.
std::vector<std::string> declarations(EmbeddedHandle& h) {
  std::vector<std::string> out;
  for (const CIMClass& c : h.getClasses(kNameSpace)) {
    // A line starts with the name, a colon and the superclass, as in "Test_Below:Test_Top",
    // followed by the property names.
    std::string line =
        c.getName().toString().toStdString() + ":" + c.getSuperClass().toString().toStdString();
    for (const CIMPropertyDecl& p : c.getProperties())
      line += " " + p.getName().toString().toStdString();
    out.push_back(line);
  }
  return out;
}

// Adds nothing to BackendTest; the name of its own is what the suite is registered under on the
// next line.
class ErrorsTest : public BackendTest {};
VELA_BOTH_BACKENDS(ErrorsTest);

TEST_P(ErrorsTest, EachErrorHasItsCodeNamesTheObjectAndChangesNothing) {
  m_client->createInstance(element("a", 1));
  m_client->createInstance(special("s", 7, "n"));
  CIMInstance link("Test_Link");
  link.setProperty("Left", CIMValue(elementPath("a")));
  // s is stored as a Test_Special, so no instance has exactly this path. Creating a link does not
  // require its target to exist.
  link.setProperty("Right", CIMValue(elementPath("s")));
  m_client->createInstance(link);
  // Taken once, before the first row. A change left behind by a row shows up right after it,
  // because the state is compared at the end of each round.
  const std::vector<std::string> before = elementSnapshot(*m_client);
  const std::vector<std::string> classesBefore = declarations(*m_handle);

  for (const ErrorCase& c : kErrors) {
    SCOPED_TRACE(c.what);
    try {
      c.operation(*m_client, *m_handle);
      // An operation that succeeds is reported here, and the checks of the store below still run.
      ADD_FAILURE() << "no exception";
    } catch (const CIMException& e) {
      EXPECT_EQ(e.getErrNo(), c.code) << e.what();
      EXPECT_NE(e.getMessage().toStdString().find(c.described), std::string::npos)
          << "description: " << e.getMessage();
    }
    // Reads through a reopened repository, so a change that had reached the store in spite of the
    // exception would be seen.
    CIMClient fresh(reopen(), kNameSpace);
    EXPECT_EQ(elementSnapshot(fresh), before);
    EXPECT_EQ(declarations(*m_handle), classesBefore);
  }
}

}  // namespace
}  // namespace embedded_test
