// The credentials file: what loads, what the server refuses to start with
// (and that it says why without showing a password), and which
// Authorization headers are accepted.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "Credentials.h"
#include "TemporaryDirectory.h"

namespace {

using vela::server::Credentials;
using vela_test::TemporaryDirectory;

struct BadFileCase {
  const char* what;
  const char* content;
  mode_t mode;
  const char* reason;
};

const BadFileCase kBadFiles[] = {
    {"readable by others", "admin:Secr3t-pw\n", 0644, "group or others may access it (mode 0644)"},
    {"readable by the group", "admin:Secr3t-pw\n", 0640, "mode 0640"},
    {"writable by the group", "admin:Secr3t-pw\n", 0620, "chmod 600"},
    {"a line without a colon", "# users\nadmin:Secr3t-pw\nSecr3t-pw\n", 0600,
     "line 3 is not user:password"},
    {"an empty user name", ":Secr3t-pw\n", 0600, "line 1 has an empty user name"},
    {"no user at all", "# nobody\n\n", 0600, "lists no user"},
};

TEST(CredentialsTest, BadFilesAreRefusedSayingWhy) {
  TemporaryDirectory dir;
  for (const BadFileCase& c : kBadFiles) {
    SCOPED_TRACE(c.what);
    const std::string file = dir.write("credentials", c.content, c.mode);
    try {
      Credentials::load(file);
      ADD_FAILURE() << "loaded";
    } catch (const std::runtime_error& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(file), std::string::npos) << what;
      EXPECT_NE(what.find(c.reason), std::string::npos) << what;
      EXPECT_EQ(what.find("Secr3t-pw"), std::string::npos) << what;
    }
  }
}

TEST(CredentialsTest, MissingFileAndDirectoryAreRefused) {
  TemporaryDirectory dir;
  EXPECT_THROW(Credentials::load(dir.path() + "/absent"), std::runtime_error);
  ::chmod(dir.path().c_str(), 0700);
  EXPECT_THROW(Credentials::load(dir.path()), std::runtime_error);
}

struct HeaderCase {
  const char* what;
  const char* authorization;
  bool accepted;
  const char* user;
};

// The file below lists admin:Secr3t-pw, op:a:b (a password with a colon)
// and "x y:" (a user with a space and an empty password).
const HeaderCase kHeaders[] = {
    {"right pair", "Basic YWRtaW46U2VjcjN0LXB3", true, "admin"},
    {"scheme in other case", "bAsIc YWRtaW46U2VjcjN0LXB3", true, "admin"},
    {"password with a colon", "Basic b3A6YTpi", true, "op"},
    {"empty password", "Basic eCB5Og==", true, "x y"},
    {"wrong password", "Basic YWRtaW46c2VjcmV0", false, "admin"},          // admin:secret
    {"password prefix", "Basic YWRtaW46U2VjcjN0", false, "admin"},         // admin:Secr3t
    {"user in other case", "Basic QURNSU46U2VjcjN0LXB3", false, "ADMIN"},  // ADMIN:Secr3t-pw
    {"unknown user", "Basic cm9vdDpTZWNyM3QtcHc=", false, "root"},         // root:Secr3t-pw
    {"no colon", "Basic YWRtaW4=", false, ""},
    {"not base64", "Basic !!!!", false, ""},
    {"bad padding", "Basic YWRtaW46U2VjcjN0LXB3=", false, ""},
    {"other scheme", "Bearer YWRtaW46U2VjcjN0LXB3", false, ""},
    {"no credentials", "Basic", false, ""},
    {"empty", "", false, ""},
    {"control byte in the user", "Basic YQFiOmM=", false, "a?b"},  // "a\x01b:c"
};

TEST(CredentialsTest, OnlyListedPairsAreAccepted) {
  TemporaryDirectory dir;
  const Credentials credentials =
      Credentials::load(dir.write("credentials", "# users\r\nadmin:Secr3t-pw\r\n\nop:a:b\nx y:\n"));
  for (const HeaderCase& c : kHeaders) {
    SCOPED_TRACE(c.what);
    std::string user = "stale";
    EXPECT_EQ(credentials.accepts(c.authorization, user), c.accepted);
    EXPECT_EQ(user, c.user);
  }
}

}  // namespace
