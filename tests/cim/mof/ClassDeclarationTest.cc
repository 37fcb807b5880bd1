// CIMClass and CIMPropertyDecl built by hand, as a repository does: lookups
// ignore case, and flag qualifiers hold only when absent-valued or true.

#include <gtest/gtest.h>

#include "vela/cim/CIMClass.h"

using namespace cim;

namespace {

struct FlagCase {
  const char* what;
  CIMQualifier qualifier;
  bool set;
};

const FlagCase kFlags[] = {
    {"true", CIMQualifier("Key", CIMValue(true)), true},
    {"no value", CIMQualifier("Key", CIMValue(CIMNULL)), true},
    {"name in another case", CIMQualifier("KEY", CIMValue(true)), true},
    {"false", CIMQualifier("Key", CIMValue(false)), false},
    {"a string is not a flag value", CIMQualifier("Key", CIMValue(String("true"))), false},
    {"an array is not a flag value", CIMQualifier("Key", CIMValue(Array<Bool>{true})), false},
    {"another qualifier", CIMQualifier("Keys", CIMValue(true)), false},
};

TEST(ClassDeclarationTest, KeyAndAssociationFlags) {
  for (const FlagCase& c : kFlags) {
    SCOPED_TRACE(c.what);
    CIMPropertyDecl p("Id", CIMDataType(CIMDataType::STRING));
    p.addQualifier(c.qualifier);
    EXPECT_EQ(p.isKey(), c.set);

    CIMQualifier association(c.qualifier.getName().toString().equalsIgnoreCase("key")
                                 ? CIMName("Association")
                                 : c.qualifier.getName(),
                             c.qualifier.getValue());
    CIMClass cls("A");
    cls.addQualifier(association);
    EXPECT_EQ(cls.isAssociation(), c.set);
  }
  EXPECT_FALSE(CIMPropertyDecl("Id", CIMDataType(CIMDataType::STRING)).isKey());
  EXPECT_FALSE(CIMClass("A").isAssociation());
}

TEST(ClassDeclarationTest, LookupsIgnoreCaseAndReturnTheFirstDeclaration) {
  CIMClass cls("A");
  cls.addProperty(CIMPropertyDecl("Name", CIMDataType(CIMDataType::STRING)));
  cls.addProperty(CIMPropertyDecl("Count", CIMDataType(CIMDataType::UINT32)));
  cls.addQualifier(CIMQualifier("Description", CIMValue(String("d"))));

  ASSERT_NE(cls.getProperty("COUNT"), nullptr);
  EXPECT_EQ(cls.getProperty("count")->getDataType(), CIMDataType(CIMDataType::UINT32));
  EXPECT_EQ(cls.getProperty("Nam"), nullptr);
  ASSERT_NE(cls.getQualifier("description"), nullptr);
  EXPECT_EQ(cls.getQualifier("description")->getValue(), CIMValue(String("d")));
  EXPECT_EQ(cls.getQualifier("Desc"), nullptr);

  CIMPropertyDecl p("P", CIMDataType(CIMDataType::STRING));
  p.addQualifier(CIMQualifier("MaxLen", CIMValue(Int64(8))));
  EXPECT_EQ(p.getQualifier("maxlen")->getValue(), CIMValue(Int64(8)));
  EXPECT_EQ(p.getQualifier("MinLen"), nullptr);
}

}  // namespace
