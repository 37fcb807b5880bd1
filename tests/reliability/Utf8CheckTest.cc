// What a request body may hold as UTF-8 XML text: a table of byte strings
// and the offset of the first byte refused.

#include <gtest/gtest.h>

#include <string>

#include "Utf8Check.h"

namespace {

using vela::server::firstByteNotXmlUtf8;

// An accepted text yields npos, a value no real offset can take, so "all good" can't be confused
// with a bad byte at 0.
constexpr std::size_t kNone = std::string::npos;

struct Utf8Case {
  const char* what;
  std::string text;
  // Offset where the refused character starts, not where the decoder notices: "ab\xE2\x82" runs
  // out after offset 3, yet the answer is 2, its lead byte.
  std::size_t firstBad;
};

// The NUL row gives its length, 3 + 1 + 4 = 8, because a std::string built from a plain char
// pointer would end at the NUL and hold just the valid "<a>".
const Utf8Case kCases[] = {
    {"ASCII with tab, line feed and carriage return", "<a>\t1\r\n</a>", kNone},
    {"two, three and four byte characters", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", kNone},
    {"the last code point", "x\xF4\x8F\xBF\xBF", kNone},
    {"a byte order mark", "\xEF\xBB\xBF<a/>", kNone},
    {"a Latin-1 byte", "caf\xE9", 3},
    {"a lone continuation byte", "a\x80", 1},
    {"a sequence cut by the end", "ab\xE2\x82", 2},
    {"a sequence cut by an ASCII byte", "\xC3(", 0},
    {"an overlong slash", "\xC0\xAF", 0},
    {"an overlong three-byte form", "\xE0\x80\xAF", 0},
    {"an overlong four-byte form", "\xF0\x80\x80\xAF", 0},
    {"a surrogate", "ok\xED\xA0\x80", 2},
    {"above U+10FFFF", "\xF4\x90\x80\x80", 0},
    {"a five-byte lead", "\xF8\x88\x80\x80\x80", 0},
    {"a control character", "<a>\x01</a>", 3},
    {"NUL", std::string("<a>\0</a>", 8), 3},
};

TEST(Utf8CheckTest, TheFirstByteThatIsNotXmlUtf8IsFound) {
  for (const Utf8Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(firstByteNotXmlUtf8(c.text), c.firstBad);
  }
}

}  // namespace
