// `instance of` declarations compile to instances whose values take the types
// their class declares, inherited properties and keys included, and whose
// reference values are typed object paths.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "vela/cim/CIMObjectPath.h"
#include "vela/cim/MOFCompiler.h"

using namespace cim;

namespace {

// These tests compile valid MOF texts and inspect the instances that come out. Each text puts
// class declarations ahead of the instances that use them, or passes the classes in as known ones,
// because an instance is resolved against what has been declared up to that point. Values are
// compared together with their type, so a number must arrive as the integer type its property
// declares. The later tests look at reference values: a string in the text is parsed into an
// object path, whose keys are typed by the class the path names.
const char* const kHierarchy = R"(
class Base { [Key] string Name; string Common = "default"; };
class Sub : Base { uint16 Extra; sint64 Big[]; };
class Leaf : Sub { [Key] uint8 Unit; };
)";

// Sub declares only Extra and Big; Name and Common come from Base. The text sets all four, writing
// Common in lower case.
TEST(MOFInstancesTest, InstanceOfASubclassUsesInheritedKeyAndProperties) {
  MOFCompilation c = compileMOF(std::string(kHierarchy) + R"(
instance of Sub {
  Name = "a";
  Extra = 5;
  common = "mine";
  Big = {-1, 9223372036854775807};
};)",
                                "t.mof");
  ASSERT_EQ(c.classes.size(), 3u);
  ASSERT_EQ(c.instances.size(), 1u);
  const CIMInstance& inst = c.instances[0];
  EXPECT_EQ(inst.getClassName(), String("Sub"));
  EXPECT_TRUE(inst.getPath().isNull()) << "a compiled instance has not been stored anywhere";

  // Text order, declared spelling, declared types.
  const CIMPropertyArray& props = inst.getProperties();
  // Asserted, not just expected, because the lines below index up to 3.
  ASSERT_EQ(props.size(), 4u);
  EXPECT_EQ(props[0].getName().toString(), String("Name"));
  // The text says 'common', but the instance takes the spelling of the declaration in Base.
  EXPECT_EQ(props[2].getName().toString(), String("Common"));
  EXPECT_EQ(props[0].getValue(), CIMValue(String("a")));
  EXPECT_EQ(props[1].getValue(), CIMValue(UInt16(5)));
  EXPECT_EQ(props[1].getDataType(), CIMDataType(CIMDataType::UINT16));
  EXPECT_EQ(props[2].getValue(), CIMValue(String("mine")));
  // The second element is the largest sint64 value, so it would be damaged by a detour through a
  // narrower type or a double.
  EXPECT_EQ(props[3].getValue(), CIMValue(Array<Int64>{-1, 9223372036854775807ll}));
  EXPECT_EQ(props[3].getDataType(), CIMDataType(CIMDataType::SINT64, true));
  // Unit is declared in Leaf, below Sub, so this instance has no such property. Asking for it
  // gives a null value instead of an error.
  EXPECT_EQ(inst.getPropertyValue("Unit"), CIMValue(CIMNULL));
}

// Leaf has two keys: Name, inherited from Base two levels up, and its own Unit. Leaving out either
// one makes the instance invalid.
TEST(MOFInstancesTest, KeysOfEveryLevelAreRequired) {
  std::string text = std::string(kHierarchy) + "instance of Leaf { Name = \"a\"; };";
  try {
    compileMOF(text, "t.mof");
    ADD_FAILURE() << "compiled without the key Unit";
  } catch (const MOFException& e) {
    EXPECT_NE(std::string(e.what()).find("key property 'Unit'"), std::string::npos) << e.what();
  }
  // The same instance with Unit added compiles, which shows that the missing key was the only
  // fault above. The keys are given in the reverse of their declared order, which is allowed.
  MOFCompilation c = compileMOF(
      std::string(kHierarchy) + "instance of Leaf { Unit = 2; Name = \"a\"; };", "t.mof");
  ASSERT_EQ(c.instances.size(), 1u);
  EXPECT_EQ(c.instances[0].getPropertyValue("Unit"), CIMValue(UInt8(2)));
}

TEST(MOFInstancesTest, NullValuesKeepTheDeclaredType) {
  MOFCompilation c = compileMOF(
      std::string(kHierarchy) + "instance of Sub { Name = \"a\"; Extra = NULL; };", "t.mof");
  ASSERT_EQ(c.instances.size(), 1u);
  // A property set to NULL is still present in the instance, so the pointer must be valid. Reading
  // only the value would not tell this apart from an absent property.
  const CIMProperty* extra = c.instances[0].getProperty("Extra");
  ASSERT_NE(extra, nullptr);
  EXPECT_TRUE(extra->getValue().isNull());
  // The type comes from the declaration, since a NULL in the text carries none.
  EXPECT_EQ(extra->getDataType(), CIMDataType(CIMDataType::UINT16));
}

TEST(MOFInstancesTest, InstancesOfKnownClassesAndOfTheirSubclasses) {
  CIMClassArray known;
  CIMClass base("Known_Base");
  CIMPropertyDecl id("Id", CIMDataType(CIMDataType::UINT32));
  // A class built by hand needs its Key qualifier added explicitly, with the value true. Without
  // it, the instances below would be refused for having no key.
  id.addQualifier(CIMQualifier("Key", CIMValue(true)));
  base.addProperty(id);
  known.append(base);

  MOFCompilation c = compileMOF(R"(
class Known_Sub : Known_Base { string Note; };
instance of Known_Base { Id = 1; };
instance of Known_Sub { Id = 2; Note = "n"; };
)",
                                "t.mof", known);
  // The result holds only classes declared in the text, here Known_Sub, so a caller can store it
  // without writing back what it passed in.
  EXPECT_EQ(c.classes.size(), 1u) << "known classes are not returned";
  ASSERT_EQ(c.instances.size(), 2u);
  EXPECT_EQ(c.instances[0].getPropertyValue("Id"), CIMValue(UInt32(1)));
  EXPECT_EQ(c.instances[1].getClassName(), String("Known_Sub"));
  EXPECT_EQ(c.instances[1].getPropertyValue("Id"), CIMValue(UInt32(2)));
}

// A repository loads a schema it may already have: the text's declaration
// replaces the known one, also for classes derived from it.
TEST(MOFInstancesTest, TextDeclarationReplacesAKnownClassOfTheSameName) {
  CIMClassArray known;
  CIMClass oldBase("Base");
  CIMPropertyDecl oldKey("OldKey", CIMDataType(CIMDataType::STRING));
  oldKey.addQualifier(CIMQualifier("Key", CIMValue(true)));
  oldBase.addProperty(oldKey);
  known.append(oldBase);
  // Derived refers to its superclass by name alone. Which Base that means is therefore settled
  // when an instance is compiled, and not when this object is built.
  known.append(CIMClass("Derived", "Base"));

  // Order matters in this text. The first instance comes before the new Base and is checked
  // against the known one, with OldKey; the second comes after it and needs NewKey, although
  // Derived itself has not changed.
  MOFCompilation c = compileMOF(R"(
instance of Derived { OldKey = "before"; };
class Base { [Key] uint16 NewKey; };
instance of Derived { NewKey = 7; };
instance of Base { NewKey = 8; };
)",
                                "t.mof", known);
  ASSERT_EQ(c.instances.size(), 3u);
  EXPECT_EQ(c.instances[0].getPropertyValue("OldKey"), CIMValue(String("before")));
  EXPECT_EQ(c.instances[1].getPropertyValue("NewKey"), CIMValue(UInt16(7)));
  EXPECT_EQ(c.instances[2].getPropertyValue("NewKey"), CIMValue(UInt16(8)));
  // With the new Base declared first, the instance that was valid above must fail: OldKey is gone
  // from the chain, and NewKey has no value.
  EXPECT_THROW(
      compileMOF("class Base { [Key] uint16 NewKey; };\ninstance of Derived { OldKey = \"x\"; };",
                 "t.mof", known),
      MOFException);
}

TEST(MOFInstancesTest, KeywordsAndNamesIgnoreCase) {
  MOFCompilation c = compileMOF(R"(
CLASS Thing { [KEY] STRING Name; BOOLEAN On; };
INSTANCE OF thing { NAME = "x"; on = True; };
)",
                                "t.mof");
  ASSERT_EQ(c.instances.size(), 1u);
  // The instance is written as 'thing', but the name comes from the class declaration.
  EXPECT_EQ(c.instances[0].getClassName(), String("Thing"));
  EXPECT_EQ(c.instances[0].getProperties()[0].getName().toString(), String("Name"));
  EXPECT_EQ(c.instances[0].getPropertyValue("On"), CIMValue(true));
}

// The qualifier has to be parsed and passed over without disturbing the value; the test does not
// look for it in the result.
TEST(MOFInstancesTest, QualifiersOnInstancePropertiesAreAccepted) {
  MOFCompilation c = compileMOF(
      "class T { [Key] string Id; };\ninstance of T { [Description(\"d\")] Id = \"a\"; };",
      "t.mof");
  ASSERT_EQ(c.instances.size(), 1u);
  EXPECT_EQ(c.instances[0].getPropertyValue("Id"), CIMValue(String("a")));
}

const char* const kRefClasses = R"(
class Base { [Key] string Name; };
class Node : Base { [Key] uint16 Slot; [Key] boolean Primary; [Key] datetime Since; [Key] char16 Tag; };
class Holder { [Key] string Id; [Key] Base REF Owner; };
[Association] class Link { [Key] Base REF Left; [Key] Holder REF Right; };
)";

struct PathCase {
  const char* what;
  // Includes the outer quotes and the MOF escapes, so the test can paste it in after '=' as it
  // stands.
  const char* mofString;  // the value as written in the MOF text
  const char* nameSpace;
  const char* host;
  // The name as the class declares it, which may differ from the text: the last row writes 'node'
  // and expects 'Node'.
  const char* className;
};

// Paths written as CIMObjectPath::toString writes them, and as a WBEM URI.
const PathCase kPaths[] = {
    {"namespace, unquoted numbers and booleans",
     R"("root/cimv2:Node.Name=\"n\",Slot=3,Primary=true,Since=\"20240101000000.000000+000\",Tag=\"t\"")",
     "root/cimv2", "", "Node"},
    {"toString form: leading slash, every value quoted",
     R"("/root/cimv2:Node.Name=\"n\",Slot=\"3\",Primary=\"TRUE\",Since=\"20240101000000.000000+000\",Tag=\"t\"")",
     "root/cimv2", "", "Node"},
    {"host and port",
     R"("//cimom.example:5989/root/cimv2:Node.Slot=3,Name=\"n\",Tag=\"t\",Primary=True,)"
     R"(Since=\"20240101000000.000000+000\"")",
     "root/cimv2", "cimom.example:5989", "Node"},
    {"no namespace, key names in another case",
     R"("node.name=\"n\",SLOT=3,primary=true,since=\"20240101000000.000000+000\",tag=\"t\"")", "",
     "", "Node"},
};

// Owner is declared as a reference to Base, while each path names Node, so this also covers paths
// of a subclass. The same five key values are expected from every row, whatever the notation.
TEST(MOFInstancesTest, ReferenceValuesAreTypedObjectPaths) {
  for (const PathCase& c : kPaths) {
    SCOPED_TRACE(c.what);
    std::string text = std::string(kRefClasses) +
                       "instance of Holder { Id = \"h\"; Owner = " + c.mofString + "; };";
    MOFCompilation compiled = compileMOF(text, "t.mof");
    ASSERT_EQ(compiled.instances.size(), 1u);
    const CIMProperty* owner = compiled.instances[0].getProperty("Owner");
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->getDataType(), CIMDataType(CIMDataType::REFERENCE));
    CIMObjectPath path = owner->getValue().toCIMObjectPath();
    EXPECT_EQ(path.getNameSpace(), String(c.nameSpace));
    EXPECT_EQ(path.getHost(), String(c.host));
    EXPECT_EQ(path.getClassName(), String(c.className));
    // Name is inherited from Base and the other four keys are Node's own.
    EXPECT_EQ(path.getKeys().size(), 5u);
    EXPECT_EQ(path.getKeyValue("Name"), CIMValue(String("n")));
    // Slot=3 and Slot="3" must both give a uint16. The declared type of the key decides, not
    // whether the value was quoted.
    EXPECT_EQ(path.getKeyValue("Slot"), CIMValue(UInt16(3)));
    EXPECT_EQ(path.getKeyValue("Primary"), CIMValue(true));
    EXPECT_EQ(path.getKeyValue("Since"),
              CIMValue(CIMDateTime(String("20240101000000.000000+000"))));
    // In a path, a char16 key is written as a quoted string of one character, unlike a char16
    // property in MOF text, which takes a character literal.
    EXPECT_EQ(path.getKeyValue("Tag"), CIMValue(Char16(UInt16('t'))));
    // Keys are spelled as the class declares them, whatever the text's case.
    const std::set<std::string> declared = {"Name", "Slot", "Primary", "Since", "Tag"};
    for (const CIMProperty& key : path.getKeys()) {
      // The names are compared as std::string, where case counts, so a key left as 'SLOT' would
      // give 0 here.
      EXPECT_EQ(declared.count(key.getName().toString().toStdString()), 1u)
          << key.getName().toString();
    }
  }
}

// The text is a raw string, so the backslashes shown are the ones the compiler reads. One layer is
// removed by the MOF string and another by each path: \\\" in Left becomes \" in the path and then
// a plain quote in the key. Right goes one level further, since its Owner key holds a complete
// path of its own.
TEST(MOFInstancesTest, ReferenceKeysNestAndEscapesSurviveEachLevel) {
  std::string text = std::string(kRefClasses) + R"(
instance of Link {
  Left = "Base.Name=\"quote \\\" and backslash \\\\\"";
  Right = "Holder.Id=\"h\",Owner=\"root/x:Base.Name=\\\"inner\\\"\"";
};)";
  MOFCompilation c = compileMOF(text, "t.mof");
  ASSERT_EQ(c.instances.size(), 1u);
  CIMObjectPath left = c.instances[0].getPropertyValue("Left").toCIMObjectPath();
  EXPECT_EQ(left.getKeyValue("Name"), CIMValue(String("quote \" and backslash \\")));
  CIMObjectPath right = c.instances[0].getPropertyValue("Right").toCIMObjectPath();
  CIMObjectPath owner = right.getKeyValue("Owner").toCIMObjectPath();
  EXPECT_EQ(owner.getNameSpace(), String("root/x"));
  EXPECT_EQ(owner.getKeyValue("Name"), CIMValue(String("inner")));
}

// What CIMObjectPath::toString writes reads back to an equal path.
TEST(MOFInstancesTest, PathTextOfToStringReadsBackEqual) {
  MOFCompilation first = compileMOF(std::string(kRefClasses) + R"(
instance of Holder { Id = "h"; Owner = "root/cimv2:Node.Name=\"a \\\"b\\\"\",Slot=9,Primary=false,Since=\"20240101000000.000000+000\",Tag=\"q\""; };
)",
                                    "t.mof");
  ASSERT_EQ(first.instances.size(), 1u);
  CIMObjectPath original = first.instances[0].getPropertyValue("Owner").toCIMObjectPath();

  // The name holds quotes, so toString already has to escape them inside the path. Writing that
  // text into a MOF string needs a second layer, added by the loop below.
  const std::string text = original.toString().toStdString();
  std::string escaped;
  for (char ch : text) {
    // Backslashes need escaping as well as quotes. If only quotes were handled, the \" that
    // toString wrote would become \\", which ends the MOF string early.
    if (ch == '"' || ch == '\\') escaped += '\\';
    escaped += ch;
  }
  MOFCompilation second = compileMOF(
      std::string(kRefClasses) + "instance of Holder { Id = \"h\"; Owner = \"" + escaped + "\"; };",
      "t.mof");
  ASSERT_EQ(second.instances.size(), 1u);
  // Comparing whole paths covers the namespace, the class and the typed keys together.
  EXPECT_EQ(second.instances[0].getPropertyValue("Owner").toCIMObjectPath(), original)
      << original.toString();
}

}  // namespace
