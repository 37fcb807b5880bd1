/*
 * Checks how a CIMValue gets its type, when two values are equal and which reads succeed, mostly
 * by walking tables of cases row by row with SCOPED_TRACE naming the row that failed. One rule
 * runs through the tables: a typed value is compared and read strictly by its exact CIM type,
 * while a value from untypedNumeric adapts to the integer type of the reader or of the other
 * operand, provided the number fits. A refused read has to surface as ValueCastException, which
 * callers can tell apart from a CIMException.
 */
#include "vela/cim/CIMValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "vela/cim/CIMInstance.h"
#include "vela/cim/CIMObjectPath.h"
#include "vela/cim/Exception.h"

namespace cim {
namespace {

// Builds a reference with a single key, so two results differ only in the key value: "r1" and "r2"
// give unequal paths, while two calls with "r" give separate objects that compare equal.
CIMObjectPath rulePath(const char* name) {
  CIMObjectPath p("Vela_PolicyRule", "root/policy");
  p.addKey("Name", CIMValue(name));
  return p;
}

// For an array, type is the type of the elements and isArray carries the rest, so Array<UInt16>{1,
// 2} is expected as UINT16 with true.
struct TypeCase {
  const char* what;
  CIMValue value;
  CIMDataType::Type type;
  bool isArray;
};

// The literals are picked for their C++ type, not their value: 1, 1u, 1l and 1ll select different
// constructors. long and long long are distinct C++ types but must both give SINT64, as their
// unsigned forms must give UINT64. The empty Array<Bool> has no element to look at, so its type
// can come only from the C++ element type. NULL has a type of its own and does not count as an
// array.
const TypeCase kTypes[] = {
    {"unsigned char", CIMValue(UInt8{1}), CIMDataType::UINT8, false},
    {"signed char", CIMValue(Int8{-1}), CIMDataType::SINT8, false},
    {"unsigned short", CIMValue(UInt16{1}), CIMDataType::UINT16, false},
    {"short", CIMValue(Int16{-1}), CIMDataType::SINT16, false},
    {"unsigned int", CIMValue(1u), CIMDataType::UINT32, false},
    {"integer literal", CIMValue(1), CIMDataType::SINT32, false},
    {"unsigned long", CIMValue(1ul), CIMDataType::UINT64, false},
    {"long", CIMValue(1l), CIMDataType::SINT64, false},
    {"unsigned long long", CIMValue(1ull), CIMDataType::UINT64, false},
    {"long long", CIMValue(1ll), CIMDataType::SINT64, false},
    {"float", CIMValue(1.5f), CIMDataType::REAL32, false},
    {"double", CIMValue(1.5), CIMDataType::REAL64, false},
    {"bool", CIMValue(false), CIMDataType::BOOLEAN, false},
    {"Bool", CIMValue(Bool(true)), CIMDataType::BOOLEAN, false},
    {"Char16", CIMValue(Char16(65)), CIMDataType::CHAR16, false},
    {"String", CIMValue(String("x")), CIMDataType::STRING, false},
    {"const char*", CIMValue("x"), CIMDataType::STRING, false},
    {"datetime", CIMValue(CIMDateTime()), CIMDataType::DATETIME, false},
    {"reference", CIMValue(rulePath("r")), CIMDataType::REFERENCE, false},
    {"embedded instance", CIMValue(CIMInstance("C")), CIMDataType::EMBEDDEDINSTANCE, false},
    {"uint16 array", CIMValue(Array<UInt16>{1, 2}), CIMDataType::UINT16, true},
    {"string array", CIMValue(StringArray{"a"}), CIMDataType::STRING, true},
    {"empty boolean array", CIMValue(Array<Bool>()), CIMDataType::BOOLEAN, true},
    {"reference array", CIMValue(CIMObjectPathArray{rulePath("r")}), CIMDataType::REFERENCE, true},
    {"NULL", CIMValue(CIMNULL), CIMDataType::NULLTYPE, false},
};

// The combined CIMDataType is checked next to the two separate getters, so that it cannot drop the
// array flag or name another type while they are right.
TEST(CIMValueTest, EachCppTypeMakesItsOwnCIMType) {
  for (const TypeCase& c : kTypes) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.value.getType(), c.type);
    EXPECT_EQ(c.value.isArray(), c.isArray);
    EXPECT_EQ(c.value.getCIMDataType(), CIMDataType(c.type, c.isArray));
  }
}

// The conversion to bool asks whether a value is present, not what it holds: a stored false still
// converts to true. Code that wants the stored boolean has to read it with toBool() or get().
TEST(CIMValueTest, BooleanTestIsTrueForEveryNonNullValue) {
  EXPECT_TRUE(static_cast<bool>(CIMValue(false)));
  EXPECT_TRUE(static_cast<bool>(CIMValue(0)));
  EXPECT_TRUE(static_cast<bool>(CIMValue("")));
  EXPECT_TRUE(static_cast<bool>(CIMValue(StringArray())));
  EXPECT_FALSE(static_cast<bool>(CIMValue(CIMNULL)));
  EXPECT_TRUE(CIMValue(CIMNULL).isNull());
  EXPECT_FALSE(CIMValue(false).isNull());
}

// A scalar counts as one element and NULL as none. The size alone therefore cannot tell NULL from
// an empty array, nor a scalar from a one-element array; isNull() and isArray() are needed for
// that.
TEST(CIMValueTest, ArraySizeCountsElements) {
  EXPECT_EQ(CIMValue(CIMNULL).getArraySize(), 0u);
  EXPECT_EQ(CIMValue(7).getArraySize(), 1u);
  EXPECT_EQ(CIMValue(Array<Int32>{1, 2, 3}).getArraySize(), 3u);
  EXPECT_EQ(CIMValue(Array<Bool>{true, false}).getArraySize(), 2u);
  EXPECT_EQ(CIMValue(StringArray()).getArraySize(), 0u);
}

// The test compares a and b both ways round, so a pair needs a row in one order only.
struct EqCase {
  const char* what;
  CIMValue a, b;
  bool equal;
};

// Typed values are equal only when element type, array flag and content all agree, so UInt16{5}
// and 5u differ. An untyped numeric instead equals an integer of the same number whatever its
// width, but not a real, a string, an array or NULL. Untyped -1 must not match the uint64 maximum,
// although both have the same 64 bits. The two datetimes with one clock time but offsets +060 and
// +000 are an hour apart, hence unequal. References ignore case in class name, namespace and key
// name.
const EqCase kEq[] = {
    {"null equals null", CIMValue(CIMNULL), CIMValue(CIMNULL), true},
    {"null is not the empty string", CIMValue(CIMNULL), CIMValue(String("")), false},
    {"null is not false", CIMValue(CIMNULL), CIMValue(false), false},
    {"null is not zero", CIMValue(0), CIMValue(CIMNULL), false},
    {"same uint16", CIMValue(UInt16{5}), CIMValue(UInt16{5}), true},
    {"uint16 5 is not uint32 5", CIMValue(UInt16{5}), CIMValue(5u), false},
    {"sint32 5 is not uint32 5", CIMValue(5), CIMValue(5u), false},
    {"different uint32", CIMValue(5u), CIMValue(6u), false},
    {"uint8 255 is not sint8 -1", CIMValue(UInt8{255}), CIMValue(Int8{-1}), false},
    {"long and long long both sint64", CIMValue(7l), CIMValue(7ll), true},
    {"strings compare case-sensitively", CIMValue("Rule"), CIMValue("rule"), false},
    {"equal strings", CIMValue("Rule"), CIMValue(String("Rule")), true},
    {"string 5 is not sint32 5", CIMValue("5"), CIMValue(5), false},
    {"true is not false", CIMValue(true), CIMValue(false), false},
    {"Bool and bool are both boolean", CIMValue(Bool(true)), CIMValue(true), true},
    {"reals compare exactly", CIMValue(0.1), CIMValue(0.1), true},
    {"nearby reals differ", CIMValue(0.1), CIMValue(std::nextafter(0.1, 1.0)), false},
    {"real32 is not real64", CIMValue(0.5f), CIMValue(0.5), false},
    {"char16", CIMValue(Char16(65)), CIMValue(Char16(65)), true},
    {"datetime", CIMValue(CIMDateTime("20240229120000.000000+060")),
     CIMValue(CIMDateTime("20240229120000.000000+060")), true},
    {"datetime with another offset", CIMValue(CIMDateTime("20240229120000.000000+060")),
     CIMValue(CIMDateTime("20240229120000.000000+000")), false},
    {"references by path equality, key name case ignored",
     CIMValue(CIMObjectPath("Vela_PolicyRule", "root/policy").addKey("Name", CIMValue("r"))),
     CIMValue(CIMObjectPath("vela_policyrule", "ROOT/policy").addKey("NAME", CIMValue("r"))), true},
    {"references with another key value", CIMValue(rulePath("r1")), CIMValue(rulePath("r2")),
     false},
    {"scalar is not a one-element array", CIMValue(5), CIMValue(Array<Int32>{5}), false},
    {"arrays element-wise", CIMValue(Array<Int32>{1, 2}), CIMValue(Array<Int32>{1, 2}), true},
    {"array order matters", CIMValue(Array<Int32>{1, 2}), CIMValue(Array<Int32>{2, 1}), false},
    {"array length matters", CIMValue(Array<Int32>{1}), CIMValue(Array<Int32>{1, 1}), false},
    {"empty arrays of one type", CIMValue(StringArray()), CIMValue(StringArray()), true},
    {"empty arrays of different types", CIMValue(StringArray()), CIMValue(Array<UInt8>()), false},
    {"string arrays case-sensitive", CIMValue(StringArray{"a"}), CIMValue(StringArray{"A"}), false},
    {"instances", CIMValue(CIMInstance("C").setProperty("P", CIMValue(1))),
     CIMValue(CIMInstance("C").setProperty("P", CIMValue(1))), true},
    {"instances with another property value",
     CIMValue(CIMInstance("C").setProperty("P", CIMValue(1))),
     CIMValue(CIMInstance("C").setProperty("P", CIMValue(2))), false},
    {"untyped 5 equals uint16 5", CIMValue::untypedNumeric("5"), CIMValue(UInt16{5}), true},
    {"untyped 5 equals sint32 5", CIMValue(5), CIMValue::untypedNumeric("5"), true},
    {"untyped 5 equals untyped +5", CIMValue::untypedNumeric("5"), CIMValue::untypedNumeric("+5"),
     true},
    {"untyped -1 is not uint64 max", CIMValue::untypedNumeric("-1"),
     CIMValue(std::numeric_limits<UInt64>::max()), false},
    {"untyped uint64 max equals uint64 max", CIMValue::untypedNumeric("18446744073709551615"),
     CIMValue(std::numeric_limits<UInt64>::max()), true},
    {"untyped 6 is not uint16 5", CIMValue::untypedNumeric("6"), CIMValue(UInt16{5}), false},
    {"untyped 5 is not the string 5", CIMValue::untypedNumeric("5"), CIMValue("5"), false},
    {"untyped 5 is not real64 5", CIMValue::untypedNumeric("5"), CIMValue(5.0), false},
    {"untyped 5 is not an array of 5", CIMValue::untypedNumeric("5"), CIMValue(Array<Int32>{5}),
     false},
    {"untyped is not null", CIMValue::untypedNumeric("0"), CIMValue(CIMNULL), false},
};

// An untyped numeric has to match from either side, which is why both a == b and b == a are
// checked. The check of != keeps it the exact opposite of ==.
TEST(CIMValueTest, Equality) {
  for (const EqCase& c : kEq) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.a == c.b, c.equal);
    EXPECT_EQ(c.b == c.a, c.equal);
    EXPECT_EQ(c.a != c.b, !c.equal);
  }
}

// read makes one read that must be refused and drops the result. message names the stored type
// first and the requested type second.
struct MismatchCase {
  const char* what;
  CIMValue value;
  std::function<void(const CIMValue&)> read;
  const char* message;  // part of what()
};

// Typed reads convert nothing, not even when the target is wider: a uint16 holding 5 is refused as
// uint32, and a real32 as real64. Strings are not parsed, so "true" cannot be read as a boolean.
// An array type is written with [], which makes a mismatch of shape alone visible, as in uint32[]
// against uint32. An untyped 5 adapts to integers only; asked for a real or a string it is refused
// under the type it reports, sint64.
const MismatchCase kMismatch[] = {
    {"uint32 read as uint16", CIMValue(5u), [](const CIMValue& v) { v.toUInt16(); },
     "cannot read a uint32 value as uint16"},
    {"uint16 read as uint32", CIMValue(UInt16{5}), [](const CIMValue& v) { v.toUInt32(); },
     "cannot read a uint16 value as uint32"},
    {"sint32 read as uint32", CIMValue(5),
     [](const CIMValue& v) {
       // get() takes the requested type from the variable it is given, so declaring x as UInt32 is
       // what makes this a uint32 read.
       UInt32 x;
       v.get(x);
     },
     "cannot read a sint32 value as uint32"},
    {"string read as boolean", CIMValue("true"), [](const CIMValue& v) { v.toBool(); },
     "cannot read a string value as boolean"},
    {"boolean read as string", CIMValue(true),
     [](const CIMValue& v) {
       // This has to be get(), because toString() formats values of other types as text and would
       // return "true" here instead of refusing.
       String s;
       v.get(s);
     },
     "cannot read a boolean value as string"},
    {"real32 read as real64", CIMValue(1.5f), [](const CIMValue& v) { v.toReal64(); },
     "cannot read a real32 value as real64"},
    {"string read as datetime", CIMValue("20240101000000.000000+000"),
     [](const CIMValue& v) { v.toCIMDateTime(); }, "cannot read a string value as datetime"},
    {"string read as reference", CIMValue("/root:C"),
     [](const CIMValue& v) { v.toCIMObjectPath(); }, "cannot read a string value as reference"},
    {"array read as scalar", CIMValue(Array<UInt32>{1}), [](const CIMValue& v) { v.toUInt32(); },
     "cannot read a uint32[] value as uint32"},
    {"scalar read as array", CIMValue("a"), [](const CIMValue& v) { v.toStringArray(); },
     "cannot read a string value as string[]"},
    {"array of another type", CIMValue(Array<UInt8>{1}),
     [](const CIMValue& v) {
       // Both sides are arrays and the element 1 would fit a uint16, so the element type is the
       // only ground for refusal.
       Array<UInt16> a;
       v.get(a);
     },
     "cannot read a uint8[] value as uint16[]"},
    {"NULL read as string", CIMValue(CIMNULL),
     [](const CIMValue& v) {
       // toString() gives "(null)" for this value, so only get() into a String can show that NULL
       // is refused.
       String s;
       v.get(s);
     },
     "cannot read a NULL value as string"},
    {"NULL read as boolean", CIMValue(CIMNULL), [](const CIMValue& v) { v.toBool(); },
     "cannot read a NULL value as boolean"},
    {"NULL read as an array", CIMValue(CIMNULL), [](const CIMValue& v) { v.toStringArray(); },
     "cannot read a NULL value as string[]"},
    {"untyped read as real64", CIMValue::untypedNumeric("5"),
     [](const CIMValue& v) { v.toReal64(); }, "cannot read a sint64 value as real64"},
    {"untyped read as string", CIMValue::untypedNumeric("5"),
     [](const CIMValue& v) {
       // An untyped 5 has the text "5", yet it is still no string: get() refuses where toString()
       // would format it.
       String s;
       v.get(s);
     },
     "cannot read a sint64 value as string"},
};

// The CIMException handler marks the wrong kind of error, and the ValueCastException handler
// checks the text of the right one. An exception of another type matches neither handler and
// leaves the test body, which GoogleTest reports as a failure by default.
TEST(CIMValueTest, MismatchedReadsThrowValueCastNotCIMException) {
  for (const MismatchCase& c : kMismatch) {
    SCOPED_TRACE(c.what);
    try {
      c.read(c.value);
      // Reached only when the read returned normally. ADD_FAILURE() records the failure without
      // leaving the test, so the remaining rows still run.
      ADD_FAILURE() << "no exception";
    } catch (const CIMException& e) {
      ADD_FAILURE() << "a CIMException: " << e.what();
    } catch (const ValueCastException& e) {
      // Only a fragment is looked for, so the exception may put more text around it; the whole
      // text is printed when the fragment is absent.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// The integers sit at the limits of their types, where a wrong cast on the way in or out changes
// the number: 65535 passed through a signed 16-bit integer would come back as -1.
TEST(CIMValueTest, ReadsGiveBackTheStoredValue) {
  EXPECT_EQ(CIMValue(Int8{-128}).toInt8(), -128);
  EXPECT_EQ(CIMValue(UInt8{255}).toUInt8(), 255);
  EXPECT_EQ(CIMValue(Int16{-32768}).toInt16(), -32768);
  EXPECT_EQ(CIMValue(UInt16{65535}).toUInt16(), 65535);
  EXPECT_EQ(CIMValue(std::numeric_limits<Int32>::min()).toInt32(),
            std::numeric_limits<Int32>::min());
  EXPECT_EQ(CIMValue(std::numeric_limits<UInt32>::max()).toUInt32(),
            std::numeric_limits<UInt32>::max());
  EXPECT_EQ(CIMValue(std::numeric_limits<Int64>::min()).toInt64(),
            std::numeric_limits<Int64>::min());
  EXPECT_EQ(CIMValue(std::numeric_limits<UInt64>::max()).toUInt64(),
            std::numeric_limits<UInt64>::max());
  // Starts at 0 so that a get() that leaves its target untouched fails the comparison.
  unsigned long ul = 0;
  CIMValue(std::numeric_limits<unsigned long>::max()).get(ul);
  EXPECT_EQ(ul, std::numeric_limits<unsigned long>::max());
  long l = 0;
  CIMValue(-3l).get(l);
  EXPECT_EQ(l, -3);
  // The float nearest to 0.1 is a different number from the double nearest to 0.1, so each width
  // is compared with a literal of its own type.
  EXPECT_EQ(CIMValue(0.1f).toReal32(), 0.1f);
  EXPECT_EQ(CIMValue(0.1).toReal64(), 0.1);
  EXPECT_FALSE(CIMValue(false).toBool());
  bool b = false;
  // Stored as Bool and read as plain bool: both C++ types stand for the one CIM type boolean, so
  // the strict type check lets this through.
  CIMValue(Bool(true)).get(b);
  EXPECT_TRUE(b);
  EXPECT_EQ(CIMValue(Char16(0x20AC)).toChar16(), Char16(0x20AC));
  String s;
  CIMValue("Rule").get(s);
  EXPECT_EQ(s, String("Rule"));
  // A null character pointer makes an empty string value, not a NULL value, whose text would be
  // "(null)".
  EXPECT_EQ(CIMValue(static_cast<const char*>(nullptr)).toString(), String(""));
  EXPECT_EQ(CIMValue(rulePath("r")).toCIMObjectPath(), rulePath("r"));
  EXPECT_EQ(CIMValue(CIMInstance("C")).toCIMInstance().getClassName(), String("C"));
}

TEST(CIMValueTest, ArrayReadsKeepElementsAndOrder) {
  Array<Int8> signedBytes;
  CIMValue(Array<Int8>{-128, 0, 127}).get(signedBytes);
  // The extra parentheses keep the preprocessor from taking the commas inside the braces as
  // separators between macro arguments.
  EXPECT_EQ(signedBytes, (Array<Int8>{-128, 0, 127}));
  Array<Bool> flags;
  CIMValue(Array<Bool>{true, false, true}).get(flags);
  // ASSERT leaves the test on a wrong size, so the indexing below cannot run past the end.
  ASSERT_EQ(flags.size(), 3u);
  EXPECT_TRUE(flags[0]);
  EXPECT_FALSE(flags[1]);
  EXPECT_TRUE(flags[2]);
  Array<Real32> reals;
  CIMValue(Array<Real32>{0.1f, -2.5f}).get(reals);
  EXPECT_EQ(reals, (Array<Real32>{0.1f, -2.5f}));
  EXPECT_EQ(CIMValue(StringArray{"b", "a"}).toStringArray(), (StringArray{"b", "a"}));
  Array<CIMDateTime> times;
  // The ending :000 marks an interval, whose first eight digits count days, so 00000001 has to
  // read back as one day.
  CIMValue(Array<CIMDateTime>{CIMDateTime("00000001000000.000000:000")}).get(times);
  ASSERT_EQ(times.size(), 1u);
  EXPECT_EQ(times[0].getDays(), 1u);
}

// Reads of an untyped numeric value: the printed result, or nullptr when the
// read must throw ValueCastException.
struct UntypedCase {
  const char* text;
  // Used only in the trace text; the type that is really requested is decided by the function in
  // read.
  const char* target;
  std::function<std::string(const CIMValue&)> read;
  const char* expected;
};

// These wrappers turn each result into decimal text so that one table can cover all eight integer
// types. std::to_string promotes the 8-bit types to int, so 255 gives "255" and not a character. A
// ValueCastException from the read passes straight through to the test.
std::string asUInt8(const CIMValue& v) { return std::to_string(v.toUInt8()); }
std::string asInt8(const CIMValue& v) { return std::to_string(v.toInt8()); }
std::string asUInt16(const CIMValue& v) { return std::to_string(v.toUInt16()); }
std::string asInt16(const CIMValue& v) { return std::to_string(v.toInt16()); }
std::string asUInt32(const CIMValue& v) { return std::to_string(v.toUInt32()); }
std::string asInt32(const CIMValue& v) { return std::to_string(v.toInt32()); }
std::string asUInt64(const CIMValue& v) { return std::to_string(v.toUInt64()); }
std::string asInt64(const CIMValue& v) { return std::to_string(v.toInt64()); }

// Limits stand beside the first number beyond them: 255 fits uint8 and 256 does not, -128 fits
// sint8 and -129 does not. A negative number is refused by an unsigned type instead of wrapping,
// so -1 never becomes 255 or the uint64 maximum. A leading plus sign is accepted and does not show
// in the result.
const UntypedCase kUntyped[] = {
    {"5", "uint8", asUInt8, "5"},
    {"255", "uint8", asUInt8, "255"},
    {"256", "uint8", asUInt8, nullptr},
    {"-1", "uint8", asUInt8, nullptr},
    {"-128", "sint8", asInt8, "-128"},
    {"-129", "sint8", asInt8, nullptr},
    {"128", "sint8", asInt8, nullptr},
    {"65535", "uint16", asUInt16, "65535"},
    {"65536", "uint16", asUInt16, nullptr},
    {"-32768", "sint16", asInt16, "-32768"},
    {"32768", "sint16", asInt16, nullptr},
    {"+4294967295", "uint32", asUInt32, "4294967295"},
    {"4294967296", "uint32", asUInt32, nullptr},
    {"-2147483648", "sint32", asInt32, "-2147483648"},
    {"2147483648", "sint32", asInt32, nullptr},
    {"18446744073709551615", "uint64", asUInt64, "18446744073709551615"},
    {"-1", "uint64", asUInt64, nullptr},
    {"0", "uint64", asUInt64, "0"},
    {"-9223372036854775808", "sint64", asInt64, "-9223372036854775808"},
    {"9223372036854775807", "sint64", asInt64, "9223372036854775807"},
    {"9223372036854775808", "sint64", asInt64, nullptr},
};

// The text is parsed without naming a target type; whether the number fits is settled at each
// read, so a value that was built without error can still refuse a read.
TEST(CIMValueTest, UntypedNumericReadsIntoEveryIntegerTypeItFits) {
  for (const UntypedCase& c : kUntyped) {
    SCOPED_TRACE(std::string(c.text) + " as " + c.target);
    const CIMValue v = CIMValue::untypedNumeric(c.text);
    EXPECT_TRUE(v.isUntypedNumeric());
    // The null check has to come first, since comparing a std::string with a null character
    // pointer is undefined.
    if (c.expected) {
      EXPECT_EQ(c.read(v), c.expected);
    } else {
      EXPECT_THROW(c.read(v), ValueCastException);
    }
  }
}

// An untyped number still reports a definite type. The switch comes at 2^63: 9223372036854775807
// is the largest sint64, and one more fits only uint64.
TEST(CIMValueTest, UntypedNumericTypeIsSint64UnlessOnlyUint64Fits) {
  EXPECT_EQ(CIMValue::untypedNumeric("-7").getType(), CIMDataType::SINT64);
  EXPECT_EQ(CIMValue::untypedNumeric("9223372036854775807").getType(), CIMDataType::SINT64);
  EXPECT_EQ(CIMValue::untypedNumeric("9223372036854775808").getType(), CIMDataType::UINT64);
  EXPECT_FALSE(CIMValue::untypedNumeric("7").isArray());
  EXPECT_EQ(CIMValue::untypedNumeric("+7").toString(), String("7"));
  // getType() is SINT64 for this value and for an untyped 7 alike, so only isUntypedNumeric()
  // tells them apart.
  EXPECT_FALSE(CIMValue(7ll).isUntypedNumeric());
}

// The whole text has to be an optional single sign followed by decimal digits. Nothing is skipped
// or cut off, so "5 " does not become 5. The last two texts are well formed but lie one above the
// uint64 maximum and one below the sint64 minimum, so no 64-bit type can hold them.
TEST(CIMValueTest, UntypedNumericRejectsTextThatIsNotAnInteger) {
  for (const char* text : {"", "-", "+", "1.5", "1e3", " 5", "5 ", "0x10", "five", "--5",
                           "18446744073709551616", "-9223372036854775809"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(CIMValue::untypedNumeric(text), ValueCastException);
  }
}

// The counterpart to the untyped reads: 5 would fit every target here, but a typed value is judged
// by its type alone, whether the target is narrower or wider.
TEST(CIMValueTest, TypedIntegersStayStrict) {
  EXPECT_THROW(CIMValue(5ll).toInt32(), ValueCastException);
  EXPECT_THROW(CIMValue(5).toInt64(), ValueCastException);
  EXPECT_THROW(CIMValue(5ul).toUInt32(), ValueCastException);
}

// A handler for Exception or std::exception also receives cast errors, so such code needs no
// separate clause for them.
TEST(CIMValueTest, ValueCastExceptionIsALayerError) {
  EXPECT_THROW(CIMValue(CIMNULL).toUInt8(), Exception);
  EXPECT_THROW(CIMValue(CIMNULL).toUInt8(), std::exception);
}

}  // namespace
}  // namespace cim
