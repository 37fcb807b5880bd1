/*
 * Checks String as a sequence of bytes: ordering, number formatting, joining, searching and
 * slicing, followed by short tests of Bool text and CIMName comparison. Length and order work on
 * bytes, so an embedded NUL takes part and one UTF-8 character may count as several. Exact order
 * and case-folding order use the same row type, and both tests look only at the sign of a
 * comparison.
 */
#include "vela/cim/String.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <map>
#include <string>

#include "vela/cim/Bool.h"
#include "vela/cim/CIMName.h"

namespace cim {
namespace {

// Reduces a comparison result to -1, 0 or 1, so the tests do not depend on its size: 7 gives 1 - 0
// = 1 and -3 gives 0 - 1 = -1.
int sign(int x) { return (x > 0) - (x < 0); }

struct OrderCase {
  const char* what;
  String a, b;
  int expected;  // sign of a.compareTo(b)
};

// Rows with an embedded NUL pass a length, since a bare character pointer cannot say that text
// goes on after the NUL. Bytes count as unsigned: 0xC3 is 195 and sorts after 'z' at 122, while as
// a signed char it would be -61 and sort first.
const OrderCase kOrder[] = {
    {"upper case sorts before lower case", "B", "a", -1},
    {"letters in alphabet order", "a", "b", -1},
    {"a proper prefix sorts first", "a", "ab", -1},
    {"the empty string sorts first", "", "a", -1},
    {"equal strings", "abc", "abc", 0},
    {"case matters", "abc", "ABC", 1},
    {"digits before letters", "9", "A", -1},
    {"a byte above 127 sorts after ASCII", "\xC3\xA9", "z", 1},
    {"0xFF sorts after 0x80", "\xFF", "\x80", 1},
    {"an embedded NUL takes part", String("a\0b", 3), String("a\0c", 3), -1},
    {"an embedded NUL makes a longer string", String("a", 1), String("a\0", 2), -1},
    {"bytes after an embedded NUL are compared", String("a\0b", 3), String("a\0b", 3), 0},
};

// Swapping the operands must flip the sign, and equals() and all six operators are checked against
// the same expected sign, so none can drift from compareTo().
TEST(StringTest, CompareToIsByteWiseOnUnsignedBytes) {
  for (const OrderCase& c : kOrder) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(sign(c.a.compareTo(c.b)), c.expected);
    EXPECT_EQ(sign(c.b.compareTo(c.a)), -c.expected);
    EXPECT_EQ(c.a.equals(c.b), c.expected == 0);
    EXPECT_EQ(c.a == c.b, c.expected == 0);
    EXPECT_EQ(c.a != c.b, c.expected != 0);
    EXPECT_EQ(c.a < c.b, c.expected < 0);
    EXPECT_EQ(c.a > c.b, c.expected > 0);
    EXPECT_EQ(c.a <= c.b, c.expected <= 0);
    EXPECT_EQ(c.a >= c.b, c.expected >= 0);
  }
}

// std::map iterates in the order of operator<, so the names come out by byte value: A is 65, B 66,
// a 97, b 98 and the last one starts with 195. The bar closes each name, which keeps "a" and "ab"
// distinct in the joined text.
TEST(StringTest, MapKeysFollowCompareToOrder) {
  std::map<String, int> members;
  for (const char* name : {"b", "ab", "a", "B", "\xC3\xA9", "A"}) members[name] = 0;
  std::string order;
  for (const auto& entry : members) order += entry.first.toStdString() + "|";
  EXPECT_EQ(order, "A|B|a|ab|b|\xC3\xA9|");
}

// Here expected is the sign of compareToIgnoreCase(). "[" is 91 and "{" is 123, 32 apart like a
// letter and its other case, so folding that ignored the letter range would make them equal. The
// bytes C3 A9 and C3 89 stay unfolded and differ by their second byte.
const OrderCase kOrderIgnoringCase[] = {
    {"same letters in other case", "ABC", "abc", 0},
    {"folding puts a before B", "a", "B", -1},
    {"a proper prefix still sorts first", "AB", "abc", -1},
    {"bytes above 127 are not folded", "\xC3\xA9", "\xC3\x89", 1},
    {"non-letters next to the letter range stay apart", "[", "{", -1},
};

TEST(StringTest, CompareToIgnoreCaseFoldsAsciiLettersOnly) {
  for (const OrderCase& c : kOrderIgnoringCase) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(sign(c.a.compareToIgnoreCase(c.b)), c.expected);
    EXPECT_EQ(c.a.equalsIgnoreCase(c.b), c.expected == 0);
  }
}

struct TextCase {
  const char* what;
  String actual;
  const char* expected;
};

// The argument's C++ type selects the constructor, hence the casts to the short types: 65535
// handled as a signed short would print as -1. The row for LONG_MIN expects a 64-bit long.
const TextCase kNumbers[] = {
    {"int zero", String(0), "0"},
    {"negative int", String(-42), "-42"},
    {"smallest int", String(INT_MIN), "-2147483648"},
    {"unsigned short max is not negative", String(static_cast<unsigned short>(65535)), "65535"},
    {"short min", String(static_cast<short>(-32768)), "-32768"},
    {"unsigned int max", String(UINT_MAX), "4294967295"},
    {"long min", String(LONG_MIN), "-9223372036854775808"},
    {"unsigned long long max", String(ULLONG_MAX), "18446744073709551615"},
    {"double with a short form", String(0.1), "0.1"},
    {"whole double has no fraction", String(100.0), "100"},
    {"negative double", String(-2.5), "-2.5"},
    {"large double", String(1e300), "1e+300"},
};

TEST(StringTest, NumbersGiveDecimalText) {
  for (const TextCase& c : kNumbers) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.actual.toStdString(), c.expected);
  }
}

// 1e-310 and 5e-324 are subnormal, the latter being the smallest positive double, where rounding
// in the text would show most.
TEST(StringTest, DoubleTextReadsBackExactly) {
  for (double v : {1.0 / 3.0, 2.0 / 3.0, 1e-310, 123456.789e10, -0.000123, 5e-324}) {
    SCOPED_TRACE(v);
    const String text(v);
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), v);
    // 24 is the longest form with 17 significant digits: a sign, 17 digits, a point and an
    // exponent such as e-308, so 1 + 17 + 1 + 5.
    EXPECT_LE(text.length(), 24u);
  }
}

// Even without source text, c_str() has to point at a terminated string, so callers can pass it on
// without a null check.
TEST(StringTest, NullPointerGivesEmptyString) {
  const String fromNull(static_cast<const char*>(nullptr));
  EXPECT_TRUE(fromNull.empty());
  ASSERT_NE(fromNull.c_str(), nullptr);
  EXPECT_STREQ(fromNull.c_str(), "");
  EXPECT_TRUE(String(nullptr, 0).empty());
}

TEST(StringTest, LengthCountsBytes) {
  EXPECT_EQ(String("\xE2\x82\xAC").length(), 3u);
  EXPECT_EQ(String("a\0b", 3).length(), 3u);
}

TEST(StringTest, ConcatenationAppends) {
  String s("ab");
  s += String("cd");
  s += 'e';
  s.concat("f");
  EXPECT_EQ(s, String("abcdef"));
  EXPECT_EQ(String("x") + String("y") + String("z"), String("xyz"));
}

// Positions are counted from zero in the untrimmed text: two spaces put P at 2, and "Policy " adds
// 7, so "Rule" starts at 9 and a search from 10 misses it. A slice that reaches past the end is
// cut there, and one that starts past the end is empty rather than an error.
TEST(StringTest, SearchAndSliceEdges) {
  const String s("  Policy Rule\t\n");
  EXPECT_EQ(s.trim(), String("Policy Rule"));
  EXPECT_EQ(String(" \t ").trim(), String(""));
  EXPECT_EQ(s.indexOf("Rule"), 9u);
  EXPECT_EQ(s.indexOf("Rule", 10), String::npos);
  EXPECT_EQ(s.indexOf('P'), 2u);
  EXPECT_EQ(String("abc").substring(1), String("bc"));
  EXPECT_EQ(String("abc").substring(1, 100), String("bc"));
  EXPECT_EQ(String("abc").substring(5), String(""));
  EXPECT_TRUE(String("abc").startsWith("ab"));
  EXPECT_FALSE(String("ab").startsWith("abc"));
  EXPECT_TRUE(String("abc").endsWith("bc"));
  EXPECT_FALSE(String("bc").endsWith("abc"));
  EXPECT_EQ(String("AbC\xC3\x89").toLowerCase(), String("abc\xC3\x89"));
}

TEST(BoolTest, TextIsTrueOrFalse) {
  EXPECT_EQ(Bool().toString(), String("false"));
  EXPECT_EQ(Bool(true).toString(), String("true"));
  EXPECT_FALSE(static_cast<bool>(Bool()));
}

// Order ignores case just as equality does, so "a" and "A" would be a single key in a std::map.
// "a" sorts before "B" only because of the folding; by bytes, 97 comes after 66.
TEST(CIMNameTest, ComparesIgnoringCaseAndKeepsSpelling) {
  const CIMName name("PolicyRuleName");
  EXPECT_EQ(name, CIMName("policyrulename"));
  EXPECT_NE(name, CIMName("PolicyRule"));
  EXPECT_EQ(name.toString(), String("PolicyRuleName"));
  EXPECT_FALSE(CIMName("a") < CIMName("A"));
  EXPECT_TRUE(CIMName("a") < CIMName("B"));
}

}  // namespace
}  // namespace cim
