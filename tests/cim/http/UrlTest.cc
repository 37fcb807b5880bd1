// CIMOM URLs: the forms accepted, the parts they give, the forms refused,
// and that no message ever shows a password.

#include <gtest/gtest.h>

#include <string>

#include "http/Url.h"
#include "vela/cim/Exception.h"
#include "vela/cim/URL.h"

namespace {

using cim::MalformedURLException;
using cim::urlForMessage;
using cim::http::parseUrl;
using cim::http::Url;

struct ValidCase {
  const char* text;
  bool https;
  const char* user;
  const char* password;
  bool hasPassword;
  const char* host;
  bool ipv6;
  unsigned port;
  const char* redacted;
};

const ValidCase kValid[] = {
    {"http://cimom", false, "", "", false, "cimom", false, 5988, "http://cimom:5988"},
    {"https://cimom", true, "", "", false, "cimom", false, 5989, "https://cimom:5989"},
    {"http://cimom/", false, "", "", false, "cimom", false, 5988, "http://cimom:5988"},
    {"HTTPS://cimom.example.org:443", true, "", "", false, "cimom.example.org", false, 443,
     "https://cimom.example.org:443"},
    {"http://127.0.0.1:15988", false, "", "", false, "127.0.0.1", false, 15988,
     "http://127.0.0.1:15988"},
    {"http://[::1]", false, "", "", false, "::1", true, 5988, "http://[::1]:5988"},
    {"https://[fe80::1:2]:5990/", true, "", "", false, "fe80::1:2", true, 5990,
     "https://[fe80::1:2]:5990"},
    {"https://admin:secret@cimom:5989", true, "admin", "secret", true, "cimom", false, 5989,
     "https://admin@cimom:5989"},
    {"http://admin@cimom", false, "admin", "", false, "cimom", false, 5988,
     "http://admin@cimom:5988"},
    {"http://admin:@cimom", false, "admin", "", true, "cimom", false, 5988,
     "http://admin@cimom:5988"},
    {"http://ad%6Din:p%40ss%3Aw%2Frd@cimom", false, "admin", "p@ss:w/rd", true, "cimom", false,
     5988, "http://admin@cimom:5988"},
    {"http://op:a:b:c@cimom", false, "op", "a:b:c", true, "cimom", false, 5988,
     "http://op@cimom:5988"},
    {"http://d%C3%A9v:x@[::1]:1", false, "d\xC3\xA9v", "x", true, "::1", true, 1,
     "http://d%C3%A9v@[::1]:1"},
    {"http://my_host-2.example.:65535", false, "", "", false, "my_host-2.example.", false, 65535,
     "http://my_host-2.example.:65535"},
};

TEST(UrlTest, ValidFormsGiveTheirParts) {
  for (const ValidCase& c : kValid) {
    SCOPED_TRACE(c.text);
    const Url url = parseUrl(c.text);
    EXPECT_EQ(url.https, c.https);
    EXPECT_EQ(url.user, c.user);
    EXPECT_EQ(url.password, c.password);
    EXPECT_EQ(url.hasPassword, c.hasPassword);
    EXPECT_EQ(url.host, c.host);
    EXPECT_EQ(url.ipv6, c.ipv6);
    EXPECT_EQ(url.port, c.port);
    EXPECT_EQ(url.redacted(), c.redacted);
  }
}

TEST(UrlTest, OriginHasNoCredentials) {
  EXPECT_EQ(parseUrl("https://admin:secret@[::1]:7").origin(), "https://[::1]:7");
  EXPECT_EQ(parseUrl("http://u:p@h").origin(), "http://h:5988");
}

struct InvalidCase {
  const char* text;
  const char* reason;  // a part of the message
};

const InvalidCase kInvalid[] = {
    {"", "expected http:// or https://"},
    {"cimom:5988", "expected http:// or https://"},
    {"ftp://cimom", "scheme must be http or https"},
    {"memory:", "expected http:// or https://"},
    {"http://", "no host name"},
    {"http://:5988", "no host name"},
    {"http://cimom:", "empty port"},
    {"http://cimom:0", "out of range"},
    {"http://cimom:65536", "out of range"},
    {"http://cimom:123456", "out of range"},
    {"http://cimom:59a8", "not a decimal number"},
    {"http://cimom:-1", "not a decimal number"},
    {"http://cimom/cimom", "no path, query or fragment"},
    {"http://cimom?x=1", "no path, query or fragment"},
    {"http://cimom#top", "no path, query or fragment"},
    {"http://cimom//", "no path, query or fragment"},
    {"http://cim om", "percent-encoded"},
    {"http://cim\tom", "percent-encoded"},
    {"http://c\xC3\xA9mom", "percent-encoded"},
    {"http://cim$om", "host name holds a character"},
    {"http://cimom..example", "empty label"},
    {"http://.cimom", "empty label"},
    {"http://999.0.0.1", "bad IPv4 address"},
    {"http://1.2.3", "bad IPv4 address"},
    {"http://::1", "in brackets"},
    {"http://[::1", "without \"]\""},
    {"http://[::g]", "bad IPv6 address"},
    {"http://[]", "bad IPv6 address"},
    {"http://[::1]x", "only \":port\""},
    {"http://[::1]:", "empty port"},
    {"http://@cimom", "empty user name"},
    {"http://:secret@cimom", "empty user name"},
    {"http://a@b@cimom", "more than one \"@\""},
    {"http://us%3Aer:secret@cimom", "cannot contain \":\""},
    {"http://user:sec%2@cimom", "bad percent-escape in the password"},
    {"http://us%zzer@cimom", "bad percent-escape in the user name"},
    {"http://user:se%00cret@cimom", "password holds a control character"},
    {"http://user:se\"cret@cimom", "password holds a character that must be percent-encoded"},
    {"http://us[er:secret@cimom", "user name holds a character"},
};

TEST(UrlTest, InvalidFormsAreRefusedSayingWhy) {
  for (const InvalidCase& c : kInvalid) {
    SCOPED_TRACE(c.text);
    try {
      parseUrl(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const MalformedURLException& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
}

// Every refused URL that holds a password: the message must not show it,
// whatever part of the URL is wrong.
const char* const kWithPassword[] = {
    "http://user:s3cr3tpw@cimom:99999",
    "http://user:s3cr3tpw@cimom/cimom",
    "http://user:s3cr3tpw@@cimom",
    "http://user:s3cr3tpw/x@cimom",
    "http://user:s3cr3tpw@",
    "http://user:s3cr3tpw\x01@cimom",
    "gopher://user:s3cr3tpw@cimom",
    "user:s3cr3tpw@cimom",
    "a:s3cr3tpw@b://c",
    "http://us%3Aer:s3cr3tpw@cimom",
    "http://user:s3cr3tpw%zz@cimom",
};

TEST(UrlTest, MessagesNeverShowThePassword) {
  for (const char* text : kWithPassword) {
    SCOPED_TRACE(text);
    try {
      parseUrl(text);
      ADD_FAILURE() << "accepted";
    } catch (const MalformedURLException& e) {
      EXPECT_EQ(std::string(e.what()).find("s3cr3tpw"), std::string::npos) << e.what();
    }
  }
}

TEST(UrlTest, UrlForMessageDropsPasswordAndControlBytes) {
  EXPECT_EQ(urlForMessage("http://user:pw@host:1/x"), "http://user@host:1/x");
  EXPECT_EQ(urlForMessage("http://host:1"), "http://host:1");
  EXPECT_EQ(urlForMessage("http://h\n\x7f"), "http://h??");
  EXPECT_EQ(urlForMessage(std::string(300, 'a')).size(), 203u);
}

// The parser must survive any bytes: every prefix, and each byte of an
// awkward URL replaced by every value.
TEST(UrlTest, ArbitraryBytesNeverCrash) {
  const std::string base = "https://u%41:p@[::1]:5989/";
  for (std::size_t i = 0; i <= base.size(); ++i) {
    try {
      parseUrl(base.substr(0, i));
    } catch (const MalformedURLException&) {
    }
  }
  for (std::size_t i = 0; i < base.size(); ++i) {
    for (int b = 0; b < 256; ++b) {
      std::string text = base;
      text[i] = static_cast<char>(b);
      try {
        parseUrl(text);
      } catch (const MalformedURLException& e) {
        EXPECT_EQ(std::string(e.what()).find(":p@"), std::string::npos);
      }
    }
  }
}

}  // namespace
