/*
 * Pins how CIM type codes map to names and back, which codes count as integer or numeric, and what
 * makes two types equal. Two constant tables drive the looped tests, and the rest state single
 * expectations. The tests share no changing state, so they can run in any order.
 */
#include "vela/cim/CIMDataType.h"

#include <gtest/gtest.h>

namespace cim {
namespace {

struct NameCase {
  CIMDataType::Type type;
  const char* name;
};

// The type codes are stored and compared by callers; the names are the CIM-XML
// TYPE values.
const NameCase kNames[] = {
    {CIMDataType::NULLTYPE, "null"},        {CIMDataType::UINT8, "uint8"},
    {CIMDataType::SINT8, "sint8"},          {CIMDataType::UINT16, "uint16"},
    {CIMDataType::SINT16, "sint16"},        {CIMDataType::UINT32, "uint32"},
    {CIMDataType::SINT32, "sint32"},        {CIMDataType::UINT64, "uint64"},
    {CIMDataType::SINT64, "sint64"},        {CIMDataType::STRING, "string"},
    {CIMDataType::BOOLEAN, "boolean"},      {CIMDataType::REAL32, "real32"},
    {CIMDataType::REAL64, "real64"},        {CIMDataType::DATETIME, "datetime"},
    {CIMDataType::CHAR16, "char16"},        {CIMDataType::REFERENCE, "reference"},
    {CIMDataType::EMBEDDEDCLASS, "object"}, {CIMDataType::EMBEDDEDINSTANCE, "instance"},
};

TEST(CIMDataTypeTest, NamesAndCodesMapBothWays) {
  for (const NameCase& c : kNames) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CIMDataType::typeName(c.type), String(c.name));
    EXPECT_EQ(CIMDataType::fromName(c.name), c.type);
    // The type is built as an array, yet its text is the bare element name: toString does not show
    // array-ness.
    EXPECT_EQ(CIMDataType(c.type, true).toString(), String(c.name));
  }
}

// The name table uses the enumerators themselves, so it would not notice a renumbering. Literal
// numbers do.
TEST(CIMDataTypeTest, CodesKeepTheirNumbers) {
  EXPECT_EQ(CIMDataType::DATETIME, 13);
  EXPECT_EQ(CIMDataType::REFERENCE, 15);
  EXPECT_EQ(CIMDataType::EMBEDDEDINSTANCE, 17);
}

// An unknown name gives NULLTYPE, which is also the answer for "null", so the result alone does
// not tell the two apart. The array suffix is rejected too, as array-ness is a separate flag.
TEST(CIMDataTypeTest, FromNameIgnoresCaseAndRejectsOthers) {
  EXPECT_EQ(CIMDataType::fromName("UInt16"), CIMDataType::UINT16);
  EXPECT_EQ(CIMDataType::fromName("DATETIME"), CIMDataType::DATETIME);
  EXPECT_EQ(CIMDataType::fromName("uint128"), CIMDataType::NULLTYPE);
  EXPECT_EQ(CIMDataType::fromName("uint16[]"), CIMDataType::NULLTYPE);
  EXPECT_EQ(CIMDataType::fromName(""), CIMDataType::NULLTYPE);
}

struct KindCase {
  CIMDataType::Type type;
  bool integer, numeric;
};

// The real types are what separates the two kinds: numeric but not integer. BOOLEAN and CHAR16 are
// neither.
const KindCase kKinds[] = {
    {CIMDataType::NULLTYPE, false, false}, {CIMDataType::UINT8, true, true},
    {CIMDataType::SINT64, true, true},     {CIMDataType::STRING, false, false},
    {CIMDataType::BOOLEAN, false, false},  {CIMDataType::REAL32, false, true},
    {CIMDataType::REAL64, false, true},    {CIMDataType::DATETIME, false, false},
    {CIMDataType::CHAR16, false, false},   {CIMDataType::REFERENCE, false, false},
};

TEST(CIMDataTypeTest, IntegerAndNumericKinds) {
  for (const KindCase& c : kKinds) {
    SCOPED_TRACE(CIMDataType::typeName(c.type).toStdString());
    EXPECT_EQ(CIMDataType(c.type).isIntegerType(), c.integer);
    EXPECT_EQ(CIMDataType(c.type).isNumericType(), c.numeric);
  }
}

// Leaving the flag out means a single value, so the first pair is equal.
TEST(CIMDataTypeTest, ArrayNessTakesPartInEquality) {
  EXPECT_EQ(CIMDataType(CIMDataType::UINT16), CIMDataType(CIMDataType::UINT16, false));
  EXPECT_NE(CIMDataType(CIMDataType::UINT16), CIMDataType(CIMDataType::UINT16, true));
  EXPECT_NE(CIMDataType(CIMDataType::UINT16), CIMDataType(CIMDataType::UINT32));
}

}  // namespace
}  // namespace cim
