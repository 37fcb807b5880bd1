// The URL text of the CIM layer, through its installed header: the one
// percent codec, the scheme and authority every URL reader splits the same
// way, and URLs fit for messages.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <vela/cim/URL.h>

namespace {

using namespace std::string_literals;

TEST(URLTest, PercentEncodeWritesAllButUnreservedBytesAndTheKeptOnes) {
  struct Case {
    // Needs the s literal for "\xff\x00?&"s: built from a plain literal, the string would stop at
    // the NUL and the bytes after it would go untested.
    std::string bytes;
    // Bytes to leave as they are besides the unreserved ones. With "/" the text "root/cimv2" comes
    // out unchanged; with "" its slash becomes %2F.
    const char* keep;
    std::string encoded;
  };
  const Case cases[] = {
      {"root/cimv2", "", "root%2Fcimv2"},
      {"root/cimv2", "/", "root/cimv2"},
      {"a b%", "", "a%20b%25"},
      {"AZaz09-._~", "", "AZaz09-._~"},
      {"\xff\x00?&"s, "", "%FF%00%3F%26"},
      {"/tmp/a?b&c.mof", "/", "/tmp/a%3Fb%26c.mof"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(cim::percentEncode(c.bytes, c.keep), c.encoded);
  }
}

TEST(URLTest, PercentDecodeReadsEachEscapeAndRefusesABadPercent) {
  struct Case {
    const char* text;
    // An empty optional means the text was refused, which differs from the empty string that ""
    // decodes to. One bad percent refuses the whole text: "ok%41%" yields nothing, not "okA".
    std::optional<std::string> decoded;
  };
  const Case cases[] = {
      {"root%2Fcimv2", "root/cimv2"},
      {"%41%6a%6A", "Ajj"},
      {"plain", "plain"},
      {"%00x", "\0x"s},
      {"", ""},
      {"%", std::nullopt},
      {"%4", std::nullopt},
      {"a%", std::nullopt},
      {"%G1", std::nullopt},
      {"%1G", std::nullopt},
      {"100%off", std::nullopt},
      {"%%41", std::nullopt},
      {"ok%41%", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(cim::percentDecode(c.text), c.decoded);
  }
}

TEST(URLTest, EveryByteSurvivesEncodeThenDecode) {
  // Holds each byte value once, NUL and '%' included, so a byte that the encoder left bare but the
  // decoder read differently would show up here.
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  for (const char* keep : {"", "/"}) {
    SCOPED_TRACE(keep);
    EXPECT_EQ(cim::percentDecode(cim::percentEncode(all, keep)), all);
  }
}

// Without a colon there is no scheme, so "cimom.example" gives "", the same result as ":x", whose
// colon has nothing before it.
TEST(URLTest, TheSchemeIsTheTextBeforeTheFirstColonInLowerCase) {
  const std::pair<const char*, const char*> cases[] = {
      {"HTTPS://host", "https"},
      {"sqlite:/tmp/r.db", "sqlite"},
      {"Memory:", "memory"},
      {"cimom.example", ""},
      {"", ""},
      {":x", ""},
  };
  for (const auto& [url, scheme] : cases) {
    SCOPED_TRACE(url);
    EXPECT_EQ(cim::urlScheme(url), scheme);
  }
}

TEST(URLTest, TheAuthorityRunsToThePathAndSplitsAtItsLastAt) {
  struct Case {
    const char* url;
    std::size_t begin, end;
    bool hasUserInfo;
    const char* userInfo;
    const char* hostPort;
  };
  const Case cases[] = {
      {"http://u@h:1/x", 7, 12, true, "u", "h:1"},
      {"https://h", 8, 9, false, "", "h"},
      {"http://a@b@c?q", 7, 12, true, "a@b", "c"},
      {"http://u:p@[::1]:5988#f", 7, 21, true, "u:p", "[::1]:5988"},
      {"http://", 7, 7, false, "", ""},
      {"x://@", 4, 5, true, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const std::optional<cim::URLAuthority> authority = cim::urlAuthority(c.url);
    // Fatal on purpose, because the lines below dereference the optional.
    ASSERT_TRUE(authority.has_value());
    EXPECT_EQ(authority->begin, c.begin);
    EXPECT_EQ(authority->end, c.end);
    EXPECT_EQ(authority->hasUserInfo, c.hasUserInfo);
    EXPECT_EQ(authority->userInfo, c.userInfo);
    EXPECT_EQ(authority->hostPort, c.hostPort);
  }
  // An authority needs "//" right after the colon; a single slash, as in "http:/h", isn't enough.
  for (const char* url : {"sqlite:/tmp/r.db", "memory:", "http:/h", ""}) {
    SCOPED_TRACE(url);
    EXPECT_FALSE(cim::urlAuthority(url).has_value());
  }
}

// A password that breaks the URL's grammar (a "/" in it) still never shows.
TEST(URLTest, AMessageDropsAPasswordThatHoldsASlash) {
  // By the authority rule above, the first slash would end the authority at "u:pa", before the
  // '@'. The message must still find the real host and drop all of "pa/ss".
  EXPECT_EQ(cim::urlForMessage("http://u:pa/ss@host:1"), "http://u@host:1");
  EXPECT_EQ(cim::urlForMessage("admin:s3cret@cimom.example"), "admin@cimom.example");
}

}  // namespace
