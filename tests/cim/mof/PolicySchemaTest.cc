// The policy schema file compiles to the six classes the library relies on:
// their keys, property order and types, association flags and reference
// classes, and instances of it compile against it as known classes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vela/cim/MOFCompiler.h"

using namespace cim;

namespace {

const String kSchemaPath = VELA_SOURCE_DIR "/schema/vela-policy.mof";

// One expected property. For types other than REFERENCE, referenceClass is an empty string and not
// a null pointer, because the test builds a String from it and compares that with what the
// compiler reports.
struct PropertySpec {
  const char* name;
  CIMDataType::Type type;
  bool key;
  const char* referenceClass;  // REF properties only
};

struct ClassSpec {
  const char* name;
  bool association;
  std::vector<PropertySpec> properties;  // in declaration order
};

// These aliases name element types only; the table has no way to expect an array property.
const CIMDataType::Type S = CIMDataType::STRING;
const CIMDataType::Type U16 = CIMDataType::UINT16;
const CIMDataType::Type B = CIMDataType::BOOLEAN;
const CIMDataType::Type R = CIMDataType::REFERENCE;

// Classes and properties stand in the order of the schema file, because the tests walk this table
// and the compiled result with the same index. Names are compared letter for letter, so a change
// of spelling or order in the schema must be made here too.
const std::vector<ClassSpec> kSchema = {
    {"Vantrel_UnitaryComputerSystem",
     false,
     {{"CreationClassName", S, true, ""}, {"Name", S, true, ""}, {"ElementName", S, false, ""}}},
    {"Vantrel_PraxetPolicyRule",
     false,
     {{"CreationClassName", S, true, ""},
      {"SystemCreationClassName", S, true, ""},
      {"SystemName", S, true, ""},
      {"PolicyRuleName", S, true, ""},
      {"Description", S, false, ""},
      {"GroupName", S, false, ""},
      {"ConditionListType", U16, false, ""},
      {"SequencedActions", U16, false, ""},
      {"Enabled", U16, false, ""},
      {"ExecutionStrategy", U16, false, ""},
      {"PolicyDecisionStragety", U16, false, ""},
      {"IndObject", S, false, ""}}},
    {"Vantrel_PraxetPolicyCondition",
     false,
     {{"SystemCreationClassName", S, true, ""},
      {"SystemName", S, true, ""},
      {"PolicyRuleCreationClassName", S, true, ""},
      {"PolicyRuleName", S, true, ""},
      {"CreationClassName", S, true, ""},
      {"PolicyConditionName", S, true, ""},
      {"TargetInstance", S, false, ""},
      {"TargetVariable", S, false, ""},
      {"TargetValue", S, false, ""},
      {"ConditionType", U16, false, ""}}},
    {"Vantrel_PraxetPolicyAction",
     false,
     {{"SystemCreationClassName", S, true, ""},
      {"SystemName", S, true, ""},
      {"PolicyRuleCreationClassName", S, true, ""},
      {"PolicyRuleName", S, true, ""},
      {"CreationClassName", S, true, ""},
      {"PolicyActionName", S, true, ""},
      {"DoActionLogging", B, false, ""}}},
    {"Vantrel_PraxetPolicyConditionInPolicyRule",
     true,
     {{"GroupComponent", R, true, "Vantrel_PraxetPolicyRule"},
      {"PartComponent", R, true, "Vantrel_PraxetPolicyCondition"},
      {"GroupNumber", U16, false, ""},
      {"ConditionNegated", B, false, ""}}},
    {"Vantrel_PraxetPolicyActionInPolicyRule",
     true,
     {{"GroupComponent", R, true, "Vantrel_PraxetPolicyRule"},
      {"PartComponent", R, true, "Vantrel_PraxetPolicyAction"},
      {"ActionOrder", U16, false, ""}}},
};

// Compiles the schema once for the whole suite. The tests share the result through s_compiled and
// must only read it, or they would come to depend on the order they run in.
class PolicySchemaTest : public ::testing::Test {
 protected:
  // Compiling here keeps the work out of static initialisation. If it throws, the pointer stays
  // null.
  static void SetUpTestSuite() { s_compiled = new MOFCompilation(compileMOFFile(kSchemaPath)); }
  static void TearDownTestSuite() {
    delete s_compiled;
    s_compiled = nullptr;
  }
  static MOFCompilation* s_compiled;
};

MOFCompilation* PolicySchemaTest::s_compiled = nullptr;

TEST_F(PolicySchemaTest, DeclaresTheSixClassesInOrderAndNothingElse) {
  // ASSERT and not EXPECT: the loop indexes classes by the table's size, so a shorter result would
  // be read past its end.
  ASSERT_EQ(s_compiled->classes.size(), kSchema.size());
  for (std::size_t i = 0; i < kSchema.size(); ++i) {
    EXPECT_EQ(s_compiled->classes[i].getName().toString(), String(kSchema[i].name));
  }
  EXPECT_TRUE(s_compiled->instances.empty());
}

TEST_F(PolicySchemaTest, EachClassHasItsPropertiesKeysTypesAndFlags) {
  ASSERT_EQ(s_compiled->classes.size(), kSchema.size());
  for (std::size_t i = 0; i < kSchema.size(); ++i) {
    const ClassSpec& spec = kSchema[i];
    const CIMClass& cls = s_compiled->classes[i];
    SCOPED_TRACE(spec.name);
    EXPECT_TRUE(cls.getSuperClass().empty()) << "the classes must stand alone for a real CIMOM";
    EXPECT_EQ(cls.isAssociation(), spec.association);
    EXPECT_NE(cls.getQualifier("Description"), nullptr);
    // Guards the index j below. A wrong count ends the whole test, so the classes after this one
    // go unchecked until it is put right.
    ASSERT_EQ(cls.getProperties().size(), spec.properties.size());
    for (std::size_t j = 0; j < spec.properties.size(); ++j) {
      const PropertySpec& ps = spec.properties[j];
      const CIMPropertyDecl& p = cls.getProperties()[j];
      SCOPED_TRACE(ps.name);
      // Exact spelling: the library sends these names as they are.
      EXPECT_EQ(p.getName().toString(), String(ps.name));
      // CIMDataType(ps.type) is the non-array form, so a property declared as an array of the
      // right element type still fails.
      EXPECT_EQ(p.getDataType(), CIMDataType(ps.type));
      EXPECT_EQ(p.isKey(), ps.key);
      EXPECT_EQ(p.getReferenceClass().toString(), String(ps.referenceClass));
      EXPECT_TRUE(p.getDefaultValue().isNull());
    }
  }
}

// What a front end stores: a rule, a condition and the association tying
// them, compiled against the schema passed as known classes.
TEST_F(PolicySchemaTest, InstancesOfTheSchemaCompileAgainstItAsKnownClasses) {
  // In a raw string the backslashes reach the MOF compiler, which has to undo the escaped quotes
  // itself. It must also join adjacent literals: GroupComponent has one key in its first piece and
  // three in its second, and the test expects four.
  const std::string text = R"(
instance of Vantrel_PraxetPolicyRule {
  CreationClassName = "Vantrel_PraxetPolicyRule";
  SystemCreationClassName = "Vantrel_UnitaryComputerSystem";
  SystemName = "host1";
  PolicyRuleName = "webload";
  Enabled = 1;
};
instance of Vantrel_PraxetPolicyConditionInPolicyRule {
  GroupComponent = "root/cimv2:Vantrel_PraxetPolicyRule.CreationClassName=\"Vantrel_PraxetPolicyRule\","
      "SystemCreationClassName=\"Vantrel_UnitaryComputerSystem\",SystemName=\"host1\",PolicyRuleName=\"webload\"";
  PartComponent = "Vantrel_PraxetPolicyCondition.SystemCreationClassName=\"Vantrel_UnitaryComputerSystem\","
      "SystemName=\"host1\",PolicyRuleCreationClassName=\"Vantrel_PraxetPolicyRule\",PolicyRuleName=\"webload\","
      "CreationClassName=\"Vantrel_PraxetPolicyCondition\",PolicyConditionName=\"cpu\"";
  GroupNumber = 2;
  ConditionNegated = true;
};
)";
  // The third argument supplies the classes that the text uses but does not declare. They are not
  // repeated in the result, so classes is empty, and the two instances come in text order.
  MOFCompilation c = compileMOF(text, "rules.mof", s_compiled->classes);
  EXPECT_TRUE(c.classes.empty());
  ASSERT_EQ(c.instances.size(), 2u);
  // The text says just 1; UInt16 comes from the class declaration. Integer values of different
  // types are unequal, so a fixed default type would fail here.
  EXPECT_EQ(c.instances[0].getPropertyValue("Enabled"), CIMValue(UInt16(1)));

  const CIMInstance& assoc = c.instances[1];
  // The initialiser is a quoted string, but the property is declared as a reference, so its value
  // has to convert to an object path.
  CIMObjectPath group = assoc.getPropertyValue("GroupComponent").toCIMObjectPath();
  EXPECT_EQ(group.getNameSpace(), String("root/cimv2"));
  EXPECT_EQ(group.getClassName(), String("Vantrel_PraxetPolicyRule"));
  EXPECT_EQ(group.getKeys().size(), 4u);
  EXPECT_EQ(group.getKeyValue("PolicyRuleName"), CIMValue(String("webload")));
  CIMObjectPath part = assoc.getPropertyValue("PartComponent").toCIMObjectPath();
  // The text of this path has no namespace, and the part stays empty instead of being filled in
  // with a default.
  EXPECT_TRUE(part.getNameSpace().empty());
  EXPECT_EQ(part.getKeyValue("PolicyConditionName"), CIMValue(String("cpu")));
  EXPECT_EQ(assoc.getPropertyValue("GroupNumber"), CIMValue(UInt16(2)));
  EXPECT_EQ(assoc.getPropertyValue("ConditionNegated"), CIMValue(true));
}

// Loading the schema into a repository that already has it must not fail.
TEST_F(PolicySchemaTest, CompilesAgainAgainstItself) {
  // Here the known classes and the declared ones are the same. All six must come back again,
  // neither raising an error nor being dropped as duplicates.
  MOFCompilation again = compileMOFFile(kSchemaPath, s_compiled->classes);
  EXPECT_EQ(again.classes.size(), kSchema.size());
}

}  // namespace
