// An independent client against the vela-cimserver executable: wbemcli
// creates, gets, enumerates, modifies and deletes an instance over HTTP with
// Basic authentication, and each step is checked from both sides (its
// output, and the repository as our own client sees it).

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "ServerFixture.h"
#include "TemporaryDirectory.h"
#include "vela/cim/CIMClient.h"
#include "vela/cim/Exception.h"

namespace {

using namespace cim;
using vela::test::Completed;
using vela::test::runToCompletion;
using vela_test::ChildProcess;
using vela_test::TemporaryDirectory;

const char kWbemcli[] = "/usr/bin/wbemcli";
const char kPassword[] = "Wbem-Pa55";
const char kKeys[] = ".CreationClassName=\"Vantrel_UnitaryComputerSystem\",Name=\"host1\"";

class WbemcliInteropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::access(kWbemcli, X_OK) != 0)
      GTEST_SKIP() << kWbemcli << " is not installed (sblim-wbemcli)";
    const std::string credentials =
        m_dir.write("credentials", std::string("admin:") + kPassword + "\n");
    m_server = std::make_unique<ChildProcess>(
        VELA_CIMSERVER_PATH,
        std::vector<std::string>{"--repository", "memory:", "--mof", vela_test::policySchemaPath(),
                                 "--port", "0", "--credentials", credentials, "--quiet"});
    const std::string line = m_server->readLine();
    const std::size_t colon = line.rfind(':');
    ASSERT_NE(line.find("listening on 127.0.0.1:"), std::string::npos) << line;
    m_port = std::stoi(line.substr(colon + 1));
  }

  // wbemcli's object path: the class, with `keys` when given.
  std::string path(const std::string& password, const std::string& keys = "") const {
    return "http://admin:" + password + "@127.0.0.1:" + std::to_string(m_port) +
           "/root/cimv2:Vantrel_UnitaryComputerSystem" + keys;
  }

  Completed wbemcli(const std::vector<std::string>& args) {
    std::vector<std::string> argv{kWbemcli};
    argv.insert(argv.end(), args.begin(), args.end());
    return runToCompletion(argv);
  }

  CIMClient ourClient() const {
    ClientOptions options;
    options.user = "admin";
    options.password = kPassword;
    return CIMClient(String("http://127.0.0.1:" + std::to_string(m_port)), "root/cimv2", options);
  }

  static CIMObjectPath host1() {
    CIMObjectPath p("Vantrel_UnitaryComputerSystem", "root/cimv2");
    p.addKey("CreationClassName", CIMValue("Vantrel_UnitaryComputerSystem"));
    p.addKey("Name", CIMValue("host1"));
    return p;
  }

  TemporaryDirectory m_dir;
  std::unique_ptr<ChildProcess> m_server;
  int m_port = 0;
};

TEST_F(WbemcliInteropTest, CreateGetEnumerateModifyDelete) {
  const std::string instancePath = path(kPassword, kKeys);
  Completed created = wbemcli({"ci", instancePath,
                               "CreationClassName=\"Vantrel_UnitaryComputerSystem\",Name=\"host1\","
                               "ElementName=\"First host\""});
  ASSERT_EQ(created.exitStatus, 0) << created.output;
  EXPECT_NE(created.output.find(std::string("/root/cimv2:Vantrel_UnitaryComputerSystem") + kKeys),
            std::string::npos)
      << created.output;
  CIMClient client = ourClient();
  EXPECT_EQ(client.getInstance(host1()).getPropertyValue("ElementName"), CIMValue("First host"));

  const Completed got = wbemcli({"gi", instancePath});
  ASSERT_EQ(got.exitStatus, 0) << got.output;
  EXPECT_NE(got.output.find("ElementName=\"First host\""), std::string::npos) << got.output;

  const Completed names = wbemcli({"ein", path(kPassword)});
  ASSERT_EQ(names.exitStatus, 0) << names.output;
  EXPECT_NE(names.output.find(kKeys), std::string::npos) << names.output;

  const Completed all = wbemcli({"ei", path(kPassword)});
  ASSERT_EQ(all.exitStatus, 0) << all.output;
  EXPECT_NE(all.output.find("Name=\"host1\""), std::string::npos) << all.output;
  EXPECT_NE(all.output.find("ElementName=\"First host\""), std::string::npos) << all.output;

  const Completed modified = wbemcli({"mi", instancePath, "ElementName=\"Renamed\""});
  ASSERT_EQ(modified.exitStatus, 0) << modified.output;
  EXPECT_EQ(client.getInstance(host1()).getPropertyValue("ElementName"), CIMValue("Renamed"));
  EXPECT_NE(wbemcli({"gi", instancePath}).output.find("ElementName=\"Renamed\""),
            std::string::npos);

  const Completed deleted = wbemcli({"di", instancePath});
  ASSERT_EQ(deleted.exitStatus, 0) << deleted.output;
  EXPECT_EQ(client.enumInstanceNamesE("Vantrel_UnitaryComputerSystem").numberOfElements(), 0u);

  const Completed missing = wbemcli({"gi", instancePath});
  EXPECT_NE(missing.exitStatus, 0);
  EXPECT_NE(missing.output.find("CIM_ERR_NOT_FOUND"), std::string::npos) << missing.output;
}

TEST_F(WbemcliInteropTest, ErrorsReachTheClient) {
  const std::string instancePath = path(kPassword, kKeys);
  const std::string properties =
      "CreationClassName=\"Vantrel_UnitaryComputerSystem\",Name=\"host1\"";
  ASSERT_EQ(wbemcli({"ci", instancePath, properties}).exitStatus, 0);
  const Completed duplicate = wbemcli({"ci", instancePath, properties});
  EXPECT_NE(duplicate.exitStatus, 0);
  EXPECT_NE(duplicate.output.find("CIM_ERR_ALREADY_EXISTS"), std::string::npos) << duplicate.output;

  const Completed refused = wbemcli({"ein", path("Wr0ng-pw")});
  EXPECT_NE(refused.exitStatus, 0);
  EXPECT_NE(refused.output.find("Invalid username/password"), std::string::npos) << refused.output;
  EXPECT_EQ(ourClient().enumInstanceNamesE("Vantrel_UnitaryComputerSystem").numberOfElements(), 1u);
}

TEST_F(WbemcliInteropTest, ServerStopsCleanlyOnSigterm) {
  ASSERT_EQ(wbemcli({"ein", path(kPassword)}).exitStatus, 0);
  EXPECT_EQ(m_server->terminate(), 0);
}

}  // namespace
