// policyctl --hosts: inventories that cannot be used, and the options that
// go with it. No server is needed: a bad inventory is refused before any
// host is reached, and closed ports stand for hosts that are down.

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "PolicyctlFixture.h"

namespace policyctl_test {
namespace {

// Goes into the "password in the URL" case. The loop over the cases searches the error text for
// it, so a refusal that echoed the offending line would fail the test.
const char kSecret[] = "S3cret-in-the-URL";

class InventoryTest : public PolicyctlTest {
 protected:
  // Each call returns the same path, so a test runs policyctl on one inventory before it writes
  // the next.
  std::string inventory(const std::string& text) {
    const std::string path = scratch.path() + "/hosts";
    writeFile(path, text);
    return path;
  }
  // The port is asked for again on each call, so a test that needs the same host twice keeps the
  // returned URL.
  std::string closedUrl() const {
    return "http://127.0.0.1:" + std::to_string(unusedLoopbackPort());
  }
};

TEST_F(InventoryTest, BadLinesAreRefusedWithTheirNumber) {
  struct Case {
    const char* what;
    std::string text;
    // Most cases start with the line number. "no hosts" starts with a space instead, because that
    // error belongs to the whole file and not to one line.
    std::string message;  // after "policyctl: <file>:"
  };
  const std::string url = closedUrl();
  const Case kCases[] = {
      {"not a URL", url + "\nweb01.example.com\n", "2: expected a setting NAME=VALUE"},
      {"another scheme", "# fleet\n\nftp://host\n", "3: a host must be an http:// or https:// URL"},
      {"embedded repository", "sqlite:/tmp/x.db\n", "1: expected a setting NAME=VALUE"},
      {"password in the URL", url + "\nhttp://admin:" + kSecret + "@127.0.0.1:1\n",
       "2: the URL must not hold a password"},
      {"no host", "https://admin@\n", "1: the URL names no host"},
      {"a path", url + "/cimom\n", "1: nothing but \"/\" may follow the host and port"},
      {"unknown setting", url + " user=admin\n", "1: unknown setting \"user\""},
      {"setting twice", url + " timeout=1 timeout=2\n", "1: timeout is given twice"},
      {"empty setting", "namespace=\n" + url + "\n", "1: namespace has no value"},
      {"timeout not a number", url + " timeout=soon\n", "1: timeout must be a number of seconds"},
      {"timeout zero", url + " timeout=0\n", "1: timeout must be a number of seconds"},
      {"host named twice", url + "\n" + url + "  # again\n",
       "2: this host and namespace are named on an earlier line"},
      {"no hosts at all", "# nothing yet\ntimeout=5\n", " no hosts"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string file = inventory(c.text);
    const RunResult r = run({"--hosts", file, "rules"});
    EXPECT_EQ(r.status, 2);
    // rfind with position 0 can match only at the start, so this is a prefix test and the message
    // may go on after the expected words.
    EXPECT_EQ(r.err.rfind("policyctl: " + file + ":" + c.message, 0), 0u) << r.err;
    EXPECT_EQ(r.err.find(kSecret), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(InventoryTest, OptionsThatDoNotGoWithHostsAreUsageErrors) {
  // This inventory is usable, so in the cases that name it the refusal must come from the options.
  const std::string file = inventory(closedUrl() + "\n");
  struct Case {
    const char* what;
    std::vector<std::string> args;
  };
  const Case kCases[] = {
      {"--url with --hosts", {"--hosts", file, "--url", "memory:", "rules"}},
      {"--parallel without --hosts", {"--parallel", "4", "rules"}},
      {"--parallel 0", {"--hosts", file, "--parallel", "0", "rules"}},
      {"an inventory that is not there", {"--hosts", scratch.path() + "/none", "rules"}},
      {"--timeout 0", {"--hosts", file, "--timeout", "0", "rules"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const RunResult r = run(c.args);
    EXPECT_EQ(r.status, 2) << r.err;
    // Only the program's prefix is fixed here; the wording of each usage error is left open.
    EXPECT_EQ(r.err.rfind("policyctl: ", 0), 0u) << r.err;
  }
}

TEST_F(InventoryTest, StandardInputIsAnInventoryAndRowsKeepItsOrder) {
  // Hosts that are down: each fails on its own, in the order given.
  std::vector<std::string> urls;
  std::string text = "# down, all of them\n";
  const std::string port = std::to_string(unusedLoopbackPort());
  for (int i = 0; i < 5; ++i) {
    urls.push_back("http://127.0.0." + std::to_string(i + 1) + ":" + port);
    text += urls.back() + "\n";
  }
  const std::string file = inventory(text);
  // After the script, "sh" becomes $0, the inventory $1 and policyctl $2. A pipeline's status is
  // that of its last command, so r.status is policyctl's and not cat's. With --parallel 2 and five
  // hosts, the row order is checked while hosts overlap.
  const RunResult r = runProgram(
      "/bin/sh",
      {"-c", "cat \"$1\" | \"$2\" --hosts - --parallel 2 rules", "sh", file, POLICYCTL_PATH}, env);
  EXPECT_EQ(r.status, 12) << r.err;
  std::vector<std::string> rows;
  for (std::size_t at = 0; at < r.out.size();) {
    const std::size_t end = r.out.find('\n', at);
    rows.push_back(r.out.substr(at, end - at));
    at = end + 1;
  }
  // One row precedes the hosts and the summary follows them: 5 hosts make 7 rows, and host i is at
  // row i + 1.
  ASSERT_EQ(rows.size(), urls.size() + 2) << r.out;
  for (std::size_t i = 0; i < urls.size(); ++i) {
    // The space after the URL ends the port, so port 4000 can't match a row for port 40001.
    EXPECT_EQ(rows[i + 1].rfind(urls[i] + " ", 0), 0u) << rows[i + 1];
    EXPECT_NE(rows[i + 1].find("failed (6 connection)"), std::string::npos) << rows[i + 1];
  }
  EXPECT_EQ(rows.back(), "0 of 5 hosts succeeded, 5 failed.");
  EXPECT_EQ(r.err, "policyctl: the command failed on 5 of 5 hosts\n");
}

TEST_F(InventoryTest, SettingsAloneAreDefaultsOfTheHostsAfterThem) {
  const std::string port = std::to_string(unusedLoopbackPort());
  const auto host = [&port](int n) { return "http://127.0.0." + std::to_string(n) + ":" + port; };
  const std::string file = inventory(host(1) + "\n" +                           // --namespace
                                     "namespace=root/web   # the web tier\n" +  // from here on
                                     host(2) + "\n" +                           // root/web
                                     host(3) + " namespace=root/db\n" +         // its own
                                     host(4) + "\n" +                           // root/web again
                                     host(2) + " namespace=root/db\n");         // another namespace
  const RunResult r =
      run({"--hosts", file, "--namespace", "root/policy", "--output", "json", "rules"});
  EXPECT_EQ(r.status, 12) << r.err;
  // The JSON document is expected on standard output even though every host failed and the status
  // is 12.
  const nlohmann::json hosts = nlohmann::json::parse(r.out)["hosts"];
  const std::pair<std::string, const char*> kExpected[] = {{host(1), "root/policy"},
                                                           {host(2), "root/web"},
                                                           {host(3), "root/db"},
                                                           {host(4), "root/web"},
                                                           {host(2), "root/db"}};
  // Must stop the test on a mismatch, since the loop indexes kExpected by the size of hosts.
  ASSERT_EQ(hosts.size(), std::size(kExpected)) << r.out;
  for (std::size_t i = 0; i < hosts.size(); ++i) {
    EXPECT_EQ(hosts[i]["host"], kExpected[i].first);
    EXPECT_EQ(hosts[i]["namespace"], kExpected[i].second) << hosts[i]["host"];
    EXPECT_EQ(hosts[i]["line"], i == 0 ? 1 : i + 2);
  }
}

}  // namespace
}  // namespace policyctl_test
