/*
 * Pins the exact text that toString() gives for each kind of value, with one table of values and
 * texts and one test that compares them. The text is plain: strings stand without quotes, and
 * array elements are joined by commas without brackets. It carries no type, so different values
 * can share a text, as the empty string and the empty array do, and the value cannot be recovered
 * from it in general.
 */
#include <gtest/gtest.h>

#include <limits>

#include "vela/cim/CIMInstance.h"
#include "vela/cim/CIMObjectPath.h"
#include "vela/cim/CIMValue.h"

namespace cim {
namespace {

struct TextCase {
  const char* what;
  CIMValue value;
  const char* expected;
};

// Reals show enough digits for their own width: 1/3 ends after eight digits as real32 and after
// sixteen as real64, and 0.1f gives "0.1" rather than the longer expansion it has as a double. A
// Char16 is encoded as UTF-8, so 0xE9 becomes the bytes C3 A9. An empty last element leaves just
// its comma: {"a", "b c", ""} gives "a,b c,". A string is quoted only as a key inside a reference.
const TextCase kText[] = {
    {"NULL", CIMValue(CIMNULL), "(null)"},
    {"true", CIMValue(true), "true"},
    {"false", CIMValue(Bool(false)), "false"},
    {"uint8 max", CIMValue(UInt8{255}), "255"},
    {"sint8 min is a number, not a character", CIMValue(Int8{-128}), "-128"},
    {"uint16 max", CIMValue(UInt16{65535}), "65535"},
    {"sint16 negative", CIMValue(Int16{-2}), "-2"},
    {"uint32 max", CIMValue(std::numeric_limits<UInt32>::max()), "4294967295"},
    {"sint32 min", CIMValue(std::numeric_limits<Int32>::min()), "-2147483648"},
    {"uint64 max", CIMValue(std::numeric_limits<UInt64>::max()), "18446744073709551615"},
    {"sint64 min", CIMValue(std::numeric_limits<Int64>::min()), "-9223372036854775808"},
    {"real32 0.1 is printed as a float", CIMValue(0.1f), "0.1"},
    {"real32 1/3", CIMValue(1.0f / 3.0f), "0.33333334"},
    {"real32 2^24", CIMValue(16777216.0f), "16777216"},
    {"real64 0.1", CIMValue(0.1), "0.1"},
    {"real64 1/3", CIMValue(1.0 / 3.0), "0.3333333333333333"},
    {"real64 whole number", CIMValue(100.0), "100"},
    {"real64 negative", CIMValue(-2.5), "-2.5"},
    {"real64 large", CIMValue(1e21), "1e+21"},
    {"real64 small", CIMValue(1e-7), "1e-07"},
    {"char16 ASCII", CIMValue(Char16('A')), "A"},
    {"char16 two UTF-8 bytes", CIMValue(Char16(0xE9)), "\xC3\xA9"},
    {"char16 three UTF-8 bytes", CIMValue(Char16(0x20AC)), "\xE2\x82\xAC"},
    {"string raw, without quotes or escapes", CIMValue("say \"hi\"\\"), "say \"hi\"\\"},
    {"empty string", CIMValue(""), ""},
    {"datetime timestamp", CIMValue(CIMDateTime("20240229235959.123456-300")),
     "20240229235959.123456-300"},
    {"datetime interval", CIMValue(CIMDateTime("00000012030405.000006:000")),
     "00000012030405.000006:000"},
    {"reference", CIMValue(CIMObjectPath("C", "root/x").addKey("K", CIMValue("v"))),
     "/root/x:C.K=\"v\""},
    {"embedded instance",
     CIMValue(CIMInstance("C").setProperty("A", CIMValue("x")).setProperty("B", CIMValue(2))),
     "instance of C { A = x; B = 2; }"},
    {"uint8 array", CIMValue(Array<UInt8>{1, 2, 3}), "1,2,3"},
    {"sint8 array", CIMValue(Array<Int8>{-1, 65}), "-1,65"},
    {"string array joined by comma only", CIMValue(StringArray{"a", "b c", ""}), "a,b c,"},
    {"boolean array", CIMValue(Array<Bool>{true, false}), "true,false"},
    {"real32 array", CIMValue(Array<Real32>{0.1f, 2.0f}), "0.1,2"},
    {"real64 array", CIMValue(Array<Real64>{0.25, -1e100}), "0.25,-1e+100"},
    {"char16 array", CIMValue(Array<Char16>{Char16('x'), Char16(0xE9)}), "x,\xC3\xA9"},
    {"datetime array",
     CIMValue(Array<CIMDateTime>{CIMDateTime(), CIMDateTime("19700101000000.000000+000")}),
     "00000000000000.000000:000,19700101000000.000000+000"},
    {"reference array", CIMValue(CIMObjectPathArray{CIMObjectPath("A"), CIMObjectPath("B")}),
     "A,B"},
    {"empty array", CIMValue(Array<UInt32>()), ""},
    {"one-element array", CIMValue(Array<Int64>{-5}), "-5"},
    {"untyped numeric", CIMValue::untypedNumeric("+42"), "42"},
};

TEST(CIMValueTextTest, ToStringRendersEveryType) {
  for (const TextCase& c : kText) {
    SCOPED_TRACE(c.what);
    // Converting to std::string makes this a comparison of contents; expected ends at its first
    // NUL byte, so no row can hold one.
    EXPECT_EQ(c.value.toString().toStdString(), c.expected);
  }
}

}  // namespace
}  // namespace cim
