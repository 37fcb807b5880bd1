// HTTP Basic authentication end to end: CIMClient against the server with a
// credentials file. Accepted pairs work from the URL or the options;
// refused ones fail as AUTHENTICATION with messages and server log lines
// that never show a password; a credentials file others can read stops the
// server from starting.

#include <gtest/gtest.h>
#include <httplib.h>

#include <stdexcept>
#include <string>

#include "ServerFixture.h"
#include "TemporaryDirectory.h"
#include "vela/cim/CIMClient.h"
#include "vela/cim/Exception.h"

namespace {

using namespace cim;
using vela::test::RunningServer;
using vela_test::TemporaryDirectory;

const char kPassword[] = "Corr3ct-Horse";
const char kWrongPassword[] = "Wr0ng-Battery";

class AuthenticationTest : public ::testing::Test {
 protected:
  AuthenticationTest() : m_server(options(m_dir)) {}

  static vela::server::CimServerOptions options(const TemporaryDirectory& dir) {
    vela::server::CimServerOptions o;
    o.credentialsFile = dir.write("credentials", std::string("admin:") + kPassword + "\n");
    return o;
  }

  // Runs one enumeration and returns "" or the failure's kind and text.
  std::string attempt(const std::string& userInfo, const ClientOptions& options = ClientOptions()) {
    try {
      CIMClient client(String(m_server.url(userInfo)), "root/cimv2", options);
      client.enumInstanceNamesE("Vantrel_UnitaryComputerSystem");
      return "";
    } catch (const TransportException& e) {
      EXPECT_EQ(e.getKind(), TransportException::AUTHENTICATION) << e.what();
      EXPECT_EQ(e.getHttpStatus(), 401);
      return e.what();
    }
  }

  TemporaryDirectory m_dir;
  RunningServer m_server;
};

TEST_F(AuthenticationTest, RightCredentialsFromUrlOrOptionsAreAccepted) {
  EXPECT_EQ(attempt(std::string("admin:") + kPassword + "@"), "");
  ClientOptions options;
  options.user = "admin";
  options.password = kPassword;
  EXPECT_EQ(attempt("", options), "");
  // The options' password wins over a wrong one in the URL.
  EXPECT_EQ(attempt(std::string("admin:") + kWrongPassword + "@", options), "");
}

TEST_F(AuthenticationTest, RefusedCredentialsNeverShowAPassword) {
  ClientOptions wrongOptions;
  wrongOptions.user = "admin";
  wrongOptions.password = kWrongPassword;
  const std::string failures[] = {
      attempt(std::string("admin:") + kWrongPassword + "@"),
      attempt(std::string("root:") + kPassword + "@"),
      attempt(std::string("admin:") + kPassword + "@", wrongOptions),
      attempt(""),
  };
  for (const std::string& what : failures) {
    SCOPED_TRACE(what);
    EXPECT_NE(what.find("EnumerateInstanceNames at http://"), std::string::npos);
    EXPECT_NE(what.find("HTTP 401"), std::string::npos);
    EXPECT_EQ(what.find(kPassword), std::string::npos);
    EXPECT_EQ(what.find(kWrongPassword), std::string::npos);
  }
  EXPECT_NE(failures[1].find("credentials of user \"root\""), std::string::npos) << failures[1];
  EXPECT_NE(failures[3].find("none were given"), std::string::npos) << failures[3];

  const std::vector<std::string> log = m_server.log();
  ASSERT_FALSE(log.empty());
  bool namedAdmin = false;
  for (const std::string& line : log) {
    SCOPED_TRACE(line);
    EXPECT_EQ(line.find(kPassword), std::string::npos);
    EXPECT_EQ(line.find(kWrongPassword), std::string::npos);
    // A name that is not listed may be a password typed in the wrong place.
    EXPECT_EQ(line.find("root"), std::string::npos);
    namedAdmin = namedAdmin || line.find("\"admin\" refused") != std::string::npos;
  }
  EXPECT_TRUE(namedAdmin);
}

TEST_F(AuthenticationTest, RefusalAsksForBasicCredentials) {
  httplib::Client client("127.0.0.1", m_server.port());
  const httplib::Result result = client.Post("/cimom", "<x/>", "application/xml");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 401);
  EXPECT_EQ(result->get_header_value("WWW-Authenticate"), "Basic realm=\"vela-cimserver\"");
}

TEST(AuthenticationSetupTest, CredentialsFileReadableByOthersStopsTheServer) {
  TemporaryDirectory dir;
  vela::server::CimServerOptions options;
  options.repositoryUrl = "memory:";
  options.credentialsFile =
      dir.write("credentials", std::string("admin:") + kPassword + "\n", 0644);
  try {
    vela::server::CimServer server(options);
    ADD_FAILURE() << "the server accepted a credentials file others can read";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("chmod 600"), std::string::npos) << e.what();
    EXPECT_EQ(std::string(e.what()).find(kPassword), std::string::npos) << e.what();
  }
}

}  // namespace
