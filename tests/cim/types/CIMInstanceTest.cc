/*
 * Checks how a CIMInstance keeps its list of properties: the order and spelling they were first
 * set with, the declared type that goes with each value, and what equality looks at. The tests
 * start from a small rule instance, change it through setProperty or removeProperty, and compare
 * the result as text or by type. The CIMProperty tests at the end cover the type rule that the
 * instance tests rely on.
 */
#include "vela/cim/CIMInstance.h"

#include <gtest/gtest.h>

#include <string>

namespace cim {
namespace {

// "Name=value|..." in the instance's order, names as spelt there.
std::string layout(const CIMInstance& inst) {
  // Null values show as "(null)", but types do not show at all, so tests that care about a type
  // ask getDataType as well.
  std::string out;
  for (const CIMProperty& p : inst.getProperties()) {
    out += p.getName().toString().toStdString() + "=" + p.getValue().toString().toStdString() + "|";
  }
  return out;
}

// Returns a new instance on each call, so a test can change its own without touching the others.
CIMInstance ruleInstance() {
  CIMInstance inst("Vela_PolicyRule");
  inst.setProperty("SystemName", CIMValue("host1"));
  inst.setProperty("Name", CIMValue("r1"));
  inst.setProperty("Enabled", CIMValue(UInt16{1}));
  return inst;
}

TEST(CIMInstanceTest, SetPropertyAppendsNewNamesInOrder) {
  EXPECT_EQ(layout(ruleInstance()), "SystemName=host1|Name=r1|Enabled=1|");
}

TEST(CIMInstanceTest, SetPropertyReplacesInPlaceKeepingPositionAndSpelling) {
  CIMInstance inst = ruleInstance();
  inst.setProperty("NAME", CIMValue("r2"));
  EXPECT_EQ(layout(inst), "SystemName=host1|Name=r2|Enabled=1|");
}

// A value that is not null brings its own type: Enabled goes from uint16 to boolean, and the count
// of three shows that it was replaced and not added.
TEST(CIMInstanceTest, SetPropertyWithAnotherTypeChangesTheDeclaredType) {
  CIMInstance inst = ruleInstance();
  inst.setProperty("enabled", CIMValue(true));
  ASSERT_NE(inst.getProperty("Enabled"), nullptr);
  EXPECT_EQ(inst.getProperty("Enabled")->getDataType(), CIMDataType(CIMDataType::BOOLEAN));
  EXPECT_EQ(inst.getProperties().size(), 3u);
}

TEST(CIMInstanceTest, SettingNullKeepsTheDeclaredType) {
  CIMInstance inst = ruleInstance();
  // An untyped null says nothing about the type, so the declared uint16 has to survive it.
  inst.setProperty("Enabled", CIMValue(CIMNULL));
  ASSERT_NE(inst.getProperty("Enabled"), nullptr);
  EXPECT_TRUE(inst.getPropertyValue("Enabled").isNull());
  EXPECT_EQ(inst.getProperty("Enabled")->getDataType(), CIMDataType(CIMDataType::UINT16));
}

// Unlike a bare null value, a CIMProperty carries a declared type of its own. Enabled therefore
// becomes sint32 although the new value is null.
TEST(CIMInstanceTest, SetPropertyObjectKeepsPositionAndSpellingButTakesItsType) {
  CIMInstance inst = ruleInstance();
  inst.setProperty(CIMProperty("ENABLED", CIMValue(CIMNULL), CIMDataType(CIMDataType::SINT32)));
  inst.setProperty(CIMProperty("Priority", CIMValue(CIMNULL), CIMDataType(CIMDataType::UINT16)));
  EXPECT_EQ(layout(inst), "SystemName=host1|Name=r1|Enabled=(null)|Priority=(null)|");
  EXPECT_EQ(inst.getProperty("Enabled")->getDataType(), CIMDataType(CIMDataType::SINT32));
  EXPECT_EQ(inst.getProperty("priority")->getDataType(), CIMDataType(CIMDataType::UINT16));
}

// A null value can mean a missing property or one without a value. getProperty tells them apart,
// as it gives a null pointer only when the property is missing.
TEST(CIMInstanceTest, GetPropertyValueGivesNullForMissingOrEmptyProperties) {
  CIMInstance inst = ruleInstance();
  inst.setProperty(CIMProperty("Description", CIMValue(CIMNULL), CIMDataType::STRING));
  EXPECT_EQ(inst.getPropertyValue("systemname"), CIMValue("host1"));
  EXPECT_TRUE(inst.getPropertyValue("Description").isNull());
  EXPECT_TRUE(inst.getPropertyValue("NoSuchProperty").isNull());
  EXPECT_EQ(inst.getProperty("NoSuchProperty"), nullptr);
}

TEST(CIMInstanceTest, RemovePropertyMatchesIgnoringCase) {
  CIMInstance inst = ruleInstance();
  EXPECT_TRUE(inst.removeProperty("name"));
  EXPECT_FALSE(inst.removeProperty("name"));
  EXPECT_EQ(layout(inst), "SystemName=host1|Enabled=1|");
}

TEST(CIMInstanceTest, NewInstanceHasANullPath) {
  EXPECT_TRUE(CIMInstance().getPath().isNull());
  EXPECT_TRUE(CIMInstance("C").getPath().isNull());
}

struct EqCase {
  const char* what;
  CIMInstance a, b;
  bool equal;
};

// Takes the instance by value, so the path is set on a copy and the caller's instance stays as it
// was.
CIMInstance withPath(CIMInstance inst, const char* name) {
  return inst.setPath(CIMObjectPath("Vela_PolicyRule").addKey("Name", CIMValue(name)));
}

// The path takes no part in equality, but property order does, unlike key order in an object path.
// Types count as well: 1 as UInt16 differs from 1u, though both print as 1.
const EqCase kEq[] = {
    {"same instance", ruleInstance(), ruleInstance(), true},
    {"the remembered path is ignored", withPath(ruleInstance(), "a"), ruleInstance(), true},
    {"different remembered paths are ignored", withPath(ruleInstance(), "a"),
     withPath(ruleInstance(), "b"), true},
    {"class name case ignored", ruleInstance().setClassName("VELA_POLICYRULE"), ruleInstance(),
     true},
    {"another class", ruleInstance().setClassName("Other"), ruleInstance(), false},
    {"another value", ruleInstance().setProperty("Name", CIMValue("r2")), ruleInstance(), false},
    {"a value of another type", ruleInstance().setProperty("Enabled", CIMValue(1u)), ruleInstance(),
     false},
    {"an extra property", ruleInstance().setProperty("X", CIMValue(1)), ruleInstance(), false},
    {"the same properties in another order",
     CIMInstance("C").setProperty("A", CIMValue(1)).setProperty("B", CIMValue(2)),
     CIMInstance("C").setProperty("B", CIMValue(2)).setProperty("A", CIMValue(1)), false},
};

TEST(CIMInstanceTest, Equality) {
  for (const EqCase& c : kEq) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.a == c.b, c.equal);
    EXPECT_EQ(c.b == c.a, c.equal);
    EXPECT_EQ(c.a != c.b, !c.equal);
  }
}

// The type comes from the value when there is one. With an untyped null it is the type passed in,
// or the default CIMDataType if none was. Setting null later keeps the type, and setting text
// replaces datetime with string.
TEST(CIMPropertyTest, TypeFollowsTheValueUnlessGiven) {
  EXPECT_EQ(CIMProperty("P", CIMValue(Array<UInt8>{1})).getDataType(),
            CIMDataType(CIMDataType::UINT8, true));
  EXPECT_EQ(CIMProperty("P", CIMValue(CIMNULL)).getDataType(), CIMDataType());
  CIMProperty p("P", CIMValue(CIMNULL), CIMDataType(CIMDataType::DATETIME));
  p.setValue(CIMValue(CIMNULL));
  EXPECT_EQ(p.getDataType(), CIMDataType(CIMDataType::DATETIME));
  p.setValue(CIMValue("text"));
  EXPECT_EQ(p.getDataType(), CIMDataType(CIMDataType::STRING));
}

TEST(CIMPropertyTest, EqualityComparesNameIgnoringCaseTypeAndValue) {
  const CIMProperty p("Name", CIMValue("r1"));
  EXPECT_EQ(p, CIMProperty("NAME", CIMValue("r1")));
  EXPECT_NE(p, CIMProperty("Name", CIMValue("R1")));
  EXPECT_NE(p, CIMProperty("Other", CIMValue("r1")));
  // Both values are null, so the declared type alone makes these two differ.
  EXPECT_NE(CIMProperty("P", CIMValue(CIMNULL), CIMDataType::STRING),
            CIMProperty("P", CIMValue(CIMNULL), CIMDataType::UINT16));
}

}  // namespace
}  // namespace cim
