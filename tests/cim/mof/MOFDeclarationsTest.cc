// Class declarations compile to the right CIMClass objects: superclasses,
// qualifiers, property types, arrays, references and typed default values,
// with comments, pragmas and qualifier type declarations read past.

#include <gtest/gtest.h>

#include <string>

#include "vela/cim/CIMObjectPath.h"
#include "vela/cim/MOFCompiler.h"

using namespace cim;

namespace {

CIMClass onlyClass(const std::string& text) {
  MOFCompilation c = compileMOF(text, "t.mof");
  EXPECT_EQ(c.classes.size(), 1u);
  return c.classes.empty() ? CIMClass() : c.classes.front();
}

// The default value `literal` gives a property of type `type`.
CIMValue defaultOf(const std::string& type, const std::string& literal) {
  CIMClass cls = onlyClass("class A { " + type + " X = " + literal + "; };");
  const CIMPropertyDecl* p = cls.getProperty("X");
  EXPECT_NE(p, nullptr);
  return p == nullptr ? CIMValue(CIMNULL) : p->getDefaultValue();
}

struct DefaultCase {
  const char* type;
  const char* literal;
  CIMValue expected;
};

const DefaultCase kDefaults[] = {
    {"uint8", "255", CIMValue(UInt8(255))},
    {"sint8", "-128", CIMValue(Int8(-128))},
    {"uint16", "5", CIMValue(UInt16(5))},
    {"sint16", "-32768", CIMValue(Int16(-32768))},
    {"uint32", "4294967295", CIMValue(UInt32(4294967295u))},
    {"sint32", "-2147483648", CIMValue(Int32(-2147483647 - 1))},
    {"uint64", "18446744073709551615", CIMValue(UInt64(18446744073709551615ull))},
    {"sint64", "-9223372036854775808", CIMValue(Int64(-9223372036854775807ll - 1))},
    {"uint16", "0x1F", CIMValue(UInt16(31))},
    {"uint16", "017", CIMValue(UInt16(15))},
    {"uint16", "101b", CIMValue(UInt16(5))},
    {"sint32", "+7", CIMValue(Int32(7))},
    {"sint32", "-0", CIMValue(Int32(0))},
    {"real64", "1.5e3", CIMValue(Real64(1500.0))},
    {"real64", "-.25", CIMValue(Real64(-0.25))},
    {"real64", "3", CIMValue(Real64(3.0))},
    {"real32", "0.5", CIMValue(Real32(0.5f))},
    {"boolean", "TRUE", CIMValue(true)},
    {"boolean", "false", CIMValue(false)},
    {"string", "\"text\"", CIMValue(String("text"))},
    {"string", "\"\"", CIMValue(String(""))},
    {"string", "\"a\\n\\t\\\"\\\\\\x41\"", CIMValue(String("a\n\t\"\\A"))},
    {"string", "\"\\x00E9\\b\\f\\r\\'\"", CIMValue(String("\xC3\xA9\b\f\r'"))},
    {"string", "\"one \"\n  \"two\" \"\"", CIMValue(String("one two"))},
    {"string", "\"not // a comment /* either */\"",
     CIMValue(String("not // a comment /* either */"))},
    {"char16", "'a'", CIMValue(Char16(UInt16('a')))},
    {"char16", "'\\x263A'", CIMValue(Char16(UInt16(0x263A)))},
    {"char16", "'\xC3\xA9'", CIMValue(Char16(UInt16(0xE9)))},
    {"datetime", "\"20240102030405.000000+060\"",
     CIMValue(CIMDateTime(String("20240102030405.000000+060")))},
    {"uint16", "NULL", CIMValue(CIMNULL)},
    {"string", "null", CIMValue(CIMNULL)},
};

TEST(MOFDeclarationsTest, DefaultValuesTakeTheDeclaredType) {
  for (const DefaultCase& c : kDefaults) {
    SCOPED_TRACE(std::string(c.type) + " = " + c.literal);
    CIMValue v = defaultOf(c.type, c.literal);
    EXPECT_EQ(v, c.expected) << v.toString();
    EXPECT_EQ(v.getType(), c.expected.getType());
  }
}

TEST(MOFDeclarationsTest, ArraysAreDeclaredWithOrWithoutSizeAndTakeArrayDefaults) {
  CIMClass cls = onlyClass(R"(
class A {
  uint16 Codes[] = {1, 2, 0x10};
  string Names[4] = {"a", "b" "c"};
  boolean Flags[] = {};
  datetime When[];
};)");
  ASSERT_EQ(cls.getProperties().size(), 4u);
  EXPECT_EQ(cls.getProperty("Codes")->getDataType(), CIMDataType(CIMDataType::UINT16, true));
  EXPECT_EQ(cls.getProperty("Codes")->getDefaultValue(), CIMValue(Array<UInt16>{1, 2, 16}));
  EXPECT_EQ(cls.getProperty("Names")->getDataType(), CIMDataType(CIMDataType::STRING, true));
  EXPECT_EQ(cls.getProperty("Names")->getDefaultValue(), CIMValue(Array<String>{"a", "bc"}));
  EXPECT_EQ(cls.getProperty("Flags")->getDefaultValue(), CIMValue(Array<Bool>()));
  EXPECT_EQ(cls.getProperty("When")->getDataType(), CIMDataType(CIMDataType::DATETIME, true));
  EXPECT_TRUE(cls.getProperty("When")->getDefaultValue().isNull());
}

TEST(MOFDeclarationsTest, QualifiersKeepNamesAndValues) {
  CIMClass cls = onlyClass(R"(
[Association, Description("An " "association."), Version("2.1"), Abstract(false)]
class A {
  [Key, Override("Name"), ValueMap{"0", "1"}, MaxLen(256), Weight(-1.5), Mark('m')]
  string Name;
  [key(FALSE), Deprecated{"A::B"} : DisableOverride ToSubclass]
  uint16 NotKey;
  [Key(true)] uint16 Id;
};)");
  EXPECT_TRUE(cls.isAssociation());
  ASSERT_NE(cls.getQualifier("description"), nullptr);
  EXPECT_EQ(cls.getQualifier("Description")->getValue(), CIMValue(String("An association.")));
  EXPECT_EQ(cls.getQualifier("Abstract")->getValue(), CIMValue(false));
  EXPECT_EQ(cls.getQualifier("Association")->getValue(), CIMValue(true));
  EXPECT_EQ(cls.getQualifier("Missing"), nullptr);

  const CIMPropertyDecl* name = cls.getProperty("name");
  ASSERT_NE(name, nullptr);
  EXPECT_TRUE(name->isKey());
  EXPECT_EQ(name->getQualifier("Override")->getValue(), CIMValue(String("Name")));
  EXPECT_EQ(name->getQualifier("ValueMap")->getValue(), CIMValue(Array<String>{"0", "1"}));
  EXPECT_EQ(name->getQualifier("MaxLen")->getValue(), CIMValue(Int64(256)));
  EXPECT_EQ(name->getQualifier("Weight")->getValue(), CIMValue(Real64(-1.5)));
  EXPECT_EQ(name->getQualifier("Mark")->getValue(), CIMValue(Char16(UInt16('m'))));
  ASSERT_EQ(name->getQualifiers().size(), 6u);
  EXPECT_EQ(name->getQualifiers()[0].getName().toString(), String("Key"));

  const CIMPropertyDecl* notKey = cls.getProperty("NotKey");
  EXPECT_FALSE(notKey->isKey()) << "Key(FALSE) is not a key";
  EXPECT_EQ(notKey->getQualifier("Deprecated")->getValue(), CIMValue(Array<String>{"A::B"}));
  EXPECT_TRUE(cls.getProperty("Id")->isKey());
}

TEST(MOFDeclarationsTest, QualifierArraysTakeTheirElementsKind) {
  CIMClass cls = onlyClass(
      "[Ints{1, -2}, Reals{1, 2.5}, Big{18446744073709551615}, Bools{true, false}, Empty{}] class "
      "A { };");
  EXPECT_EQ(cls.getQualifier("Ints")->getValue(), CIMValue(Array<Int64>{1, -2}));
  EXPECT_EQ(cls.getQualifier("Reals")->getValue(), CIMValue(Array<Real64>{1.0, 2.5}));
  EXPECT_EQ(cls.getQualifier("Big")->getValue(), CIMValue(Array<UInt64>{18446744073709551615ull}));
  EXPECT_EQ(cls.getQualifier("Bools")->getValue(), CIMValue(Array<Bool>{true, false}));
  EXPECT_EQ(cls.getQualifier("Empty")->getValue().getArraySize(), 0u);
}

TEST(MOFDeclarationsTest, SubclassHoldsOnlyItsOwnPropertiesAndNamesItsSuperclass) {
  MOFCompilation c = compileMOF(R"(
class Base { [Key] string Name; string Common; };
class Sub : Base { uint16 Extra; [Override("Common")] string Common = "sub"; };
)",
                                "t.mof");
  ASSERT_EQ(c.classes.size(), 2u);
  const CIMClass& sub = c.classes[1];
  EXPECT_EQ(sub.getSuperClass().toString(), String("Base"));
  ASSERT_EQ(sub.getProperties().size(), 2u);
  EXPECT_EQ(sub.getProperties()[0].getName().toString(), String("Extra"));
  EXPECT_EQ(sub.getProperty("Name"), nullptr)
      << "inherited properties are the repository's to merge";
  EXPECT_EQ(sub.getProperty("Common")->getDefaultValue(), CIMValue(String("sub")));
  EXPECT_TRUE(c.classes[0].getSuperClass().empty());
}

TEST(MOFDeclarationsTest, SuperclassMayComeFromKnownClasses) {
  CIMClassArray known;
  CIMClass base("Known_Base");
  known.append(base);
  MOFCompilation c = compileMOF("class Sub : known_base { };", "t.mof", known);
  ASSERT_EQ(c.classes.size(), 1u);
  EXPECT_EQ(c.classes[0].getSuperClass().toString(), String("known_base"));
}

TEST(MOFDeclarationsTest, ReferencesNameTheirClassAndTakePathDefaults) {
  MOFCompilation c = compileMOF(R"(
class Node { [Key] string Id; [Key] sint32 Slot; };
[Association] class Link {
  [Key] Node REF Left;
  [Key] node ref Right = "root/x:Node.Id=\"n1\",Slot=-3";
  Link REF Self;
};)",
                                "t.mof");
  ASSERT_EQ(c.classes.size(), 2u);
  const CIMClass& link = c.classes[1];
  EXPECT_EQ(link.getProperty("Left")->getDataType(), CIMDataType(CIMDataType::REFERENCE));
  EXPECT_EQ(link.getProperty("Left")->getReferenceClass().toString(), String("Node"));
  EXPECT_EQ(link.getProperty("Right")->getReferenceClass().toString(), String("Node"))
      << "the reference class is spelled as declared";
  EXPECT_EQ(link.getProperty("Self")->getReferenceClass().toString(), String("Link"));

  CIMObjectPath right = link.getProperty("Right")->getDefaultValue().toCIMObjectPath();
  EXPECT_EQ(right.getNameSpace(), String("root/x"));
  EXPECT_EQ(right.getKeyValue("Id"), CIMValue(String("n1")));
  EXPECT_EQ(right.getKeyValue("Slot"), CIMValue(Int32(-3)));
}

TEST(MOFDeclarationsTest, CommentsPragmasAndQualifierTypesAreReadPast) {
  MOFCompilation c = compileMOF(R"(// a line comment
#pragma locale ("en_US")
#PRAGMA include ("other.mof") // not followed
/* a block comment
   over lines */
Qualifier Key : boolean = false, Scope(property, reference), Flavor(DisableOverride, ToSubclass);
Qualifier Description : string = null, Scope(any), Flavor(Translatable);
Qualifier ValueMap : string[], Scope(property);
CLASS A /* inline */ { // trailing
  string X; // another
};
)",
                                "t.mof");
  ASSERT_EQ(c.classes.size(), 1u);
  EXPECT_EQ(c.classes[0].getName().toString(), String("A"));
  EXPECT_EQ(c.classes[0].getProperties().size(), 1u);
  EXPECT_TRUE(c.instances.empty());
}

TEST(MOFDeclarationsTest, EveryScalarTypeNameIsAccepted) {
  const struct {
    const char* name;
    CIMDataType::Type type;
  } types[] = {
      {"uint8", CIMDataType::UINT8},       {"sint8", CIMDataType::SINT8},
      {"uint16", CIMDataType::UINT16},     {"sint16", CIMDataType::SINT16},
      {"uint32", CIMDataType::UINT32},     {"sint32", CIMDataType::SINT32},
      {"uint64", CIMDataType::UINT64},     {"sint64", CIMDataType::SINT64},
      {"real32", CIMDataType::REAL32},     {"real64", CIMDataType::REAL64},
      {"String", CIMDataType::STRING},     {"BOOLEAN", CIMDataType::BOOLEAN},
      {"datetime", CIMDataType::DATETIME}, {"char16", CIMDataType::CHAR16},
  };
  for (const auto& t : types) {
    SCOPED_TRACE(t.name);
    CIMClass cls = onlyClass(std::string("class A { ") + t.name + " X; };");
    ASSERT_EQ(cls.getProperties().size(), 1u);
    EXPECT_EQ(cls.getProperties()[0].getDataType(), CIMDataType(t.type));
  }
  EXPECT_THROW(compileMOF("class A { reference X; };", "t.mof"), MOFException);
  EXPECT_THROW(compileMOF("class A { null X; };", "t.mof"), MOFException);
}

}  // namespace
