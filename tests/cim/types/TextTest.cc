// The byte-string operations the CIM layer and its programs share: ASCII
// folding leaves every other byte alone, trimming and joining keep what is
// between, and quoted text is bounded and free of control bytes.

#include "types/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cim {
namespace text {
namespace {

// Each row is checked twice, through lowerAscii on the whole string and through foldAscii byte by
// byte, so the two can't drift apart.
TEST(TextTest, FoldingChangesAsciiCapitalsOnly) {
  struct Case {
    const char* what;
    // Held as std::string because the NUL row needs an explicit length; a plain C string would end
    // at the NUL.
    std::string in, out;
  };
  const Case kCases[] = {
      {"capitals", "CIM_ManagedElement", "cim_managedelement"},
      {"the letters next to A and Z", "@AZ[`az{", "@az[`az{"},
      {"digits and punctuation", "0-9 _.:/", "0-9 _.:/"},
      {"UTF-8 capitals stay (E with acute)", "\xC3\x89t\xC3\xA9", "\xC3\x89t\xC3\xA9"},
      {"bytes above 127 stay", "\xC0\xDA\xFF", "\xC0\xDA\xFF"},
      {"an embedded NUL stays", std::string("A\0B", 3), std::string("a\0b", 3)},
      {"empty", "", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(lowerAscii(c.in), c.out);
    std::string folded;
    for (char ch : c.in) folded += foldAscii(ch);
    EXPECT_EQ(folded, c.out);
  }
}

TEST(TextTest, HexDigitsHaveTheirValueInEitherCase) {
  const std::string digits = "0123456789abcdef";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    EXPECT_EQ(hexDigitValue(digits[i]), static_cast<int>(i)) << digits[i];
    // Shifts a letter to its capital by the distance between the cases: 'c' - 'a' + 'A' is 'C'.
    // Digits have no case and pass through.
    const char upper = static_cast<char>(digits[i] >= 'a' ? digits[i] - 'a' + 'A' : digits[i]);
    EXPECT_EQ(hexDigitValue(upper), static_cast<int>(i)) << upper;
  }
  // The neighbours of the three digit ranges come first: '/' and ':' around 0-9, '@' before 'A',
  // '`' before 'a'. The length 10 keeps the NUL and the 0xFF after it in the loop.
  for (char c : std::string("gG/:@`x \0\xFF", 10)) EXPECT_EQ(hexDigitValue(c), -1) << int(c);
}

TEST(TextTest, TrimmingRemovesOnlyTheBlankAtEitherEnd) {
  struct Case {
    const char* what;
    std::string in;
    // A set of bytes, not a sequence. With " \t" the text "\r value \r" stays whole, since the
    // outer '\r' stops the trimming before it reaches the spaces.
    const char* blank;
    std::string out;
  };
  const Case kCases[] = {
      {"spaces and tabs", " \t text with  inner  blanks\t ", " \t\r\n", "text with  inner  blanks"},
      {"line ends", "\r\nvalue\r\n", " \t\r\n", "value"},
      {"nothing to trim", "a", " \t\r\n", "a"},
      {"all blank", " \t\r\n ", " \t\r\n", ""},
      {"empty", "", " \t\r\n", ""},
      {"only the given blank", "\r value \r", " \t", "\r value \r"},
      {"a form feed is not blank by default", "\fx\f", " \t\r\n", "\fx\f"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(std::string(trimmed(c.in, c.blank)), c.out);
  }
  EXPECT_EQ(std::string(trimmed("  default blank\r\n")), "default blank");
}

TEST(TextTest, JoiningPutsTheSeparatorBetweenEachTwo) {
  EXPECT_EQ(joined({}), "");
  EXPECT_EQ(joined({"one"}), "one");
  EXPECT_EQ(joined({"one", "two", "three"}), "one, two, three");
  // Empty items still count: two of them give one separator.
  EXPECT_EQ(joined({"", ""}), ", ");
  EXPECT_EQ(joined({"a", "b"}, "/"), "a/b");
}

TEST(TextTest, PrintableTextIsBoundedAndShowsControlBytesAsQuestionMarks) {
  EXPECT_EQ(printable("plain text", 100), "plain text");
  // The literal is split after \x7F because a hex escape takes every hex digit that follows, and
  // the "de" of "del" would join it.
  EXPECT_EQ(printable("line\r\nbreak\tand\x7F"
                      "del",
                      100),
            "line??break?and?del");
  EXPECT_EQ(printable(std::string("nul\0here", 8), 100), "nul?here");
  EXPECT_EQ(printable("\xC3\xA9t\xC3\xA9", 100), "\xC3\xA9t\xC3\xA9");
  // The bound counts output bytes: text as long as the bound stays whole, longer text is cut, and
  // 0 gives an empty string.
  EXPECT_EQ(printable("abcdef", 4), "abcd");
  EXPECT_EQ(printable("abc", 3), "abc");
  EXPECT_EQ(printable("abc", 0), "");
}

}  // namespace
}  // namespace text
}  // namespace cim
