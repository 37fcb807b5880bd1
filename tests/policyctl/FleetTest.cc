// policyctl --hosts: one command on many CIMOMs at once. A fleet of
// vela-cimserver processes on loopback, each with its own store, among them
// three that fail: one down (a closed port), one answering slower than its
// timeout (a fault proxy holding the reply back), one refusing the password
// given for it. 8 hosts by default, 50 under VELA_LONG=1.

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <vela/cim/CIMClient.h>

#include "CimServerFixture.h"
#include "FaultProxy.h"

namespace policyctl_test {
namespace {

using vela_test::FaultProxy;
using vela_test::WireFault;

const char kWrongPassword[] = "Wrong-Pa55word";
const char kRuleClass[] = "Vantrel_PraxetPolicyRule";
const char kConditionClass[] = "Vantrel_PraxetPolicyCondition";

// The lines of `text`.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class FleetTest : public PolicyctlTest {
 protected:
  enum Role { kGood, kDown, kSlow, kRefusesPassword };
  struct Host {
    Role role = kGood;
    std::unique_ptr<CimServerProcess> server;
    int serverPort = 0;
    std::string url;  // as the inventory names it
  };

  void SetUp() override {
#ifndef VELA_CIMSERVER_PATH
    GTEST_SKIP() << "vela-cimserver is not part of this build";
#else
    const std::size_t count = longRun() ? 50 : 8;
    m_rightFile = scratch.path() + "/right.pw";
    writeFile(m_rightFile, std::string(kRightPassword) + "\n");
    writeFile(scratch.path() + "/wrong.pw", std::string(kWrongPassword) + "\n");
    // The failures sit between good hosts, so that the order of the rows
    // is seen.
    m_hosts.resize(count);
    m_hosts[1].role = kDown;
    m_hosts[count / 2].role = kSlow;
    m_hosts[count - 2].role = kRefusesPassword;
    for (Host& h : m_hosts) {
      int port = unusedLoopbackPort();
      if (h.role != kDown) {
        h.server.reset(new CimServerProcess(scratch.path()));
        ASSERT_GT(h.server->port(), 0) << h.server->startError();
        h.serverPort = port = h.server->port();
      }
      if (h.role == kSlow) {
        m_proxy.reset(new FaultProxy(h.serverPort));
        port = m_proxy->port();
      }
      h.url = "http://admin@127.0.0.1:" + std::to_string(port);
    }
    writeInventory(false);
#endif
  }

  // The inventory of every host: a settings line giving all of them a
  // generous timeout, the slow host a short one of its own, and the
  // wrong-password host the wrong password (unless `fixed`).
  void writeInventory(bool fixed) {
    std::string text = "# the fleet\ntimeout=30\n\n";
    for (const Host& h : m_hosts) {
      text += h.url;
      if (h.role == kSlow) text += "  timeout=1   # holds its replies back";
      if (h.role == kRefusesPassword && !fixed) text += "  password-file=wrong.pw";
      text += "\n";
    }
    m_inventory = scratch.path() + "/fleet.hosts";
    writeFile(m_inventory, text);
  }

  // The first line of the inventory naming host i.
  static std::size_t lineOf(std::size_t i) { return i + 4; }

  // policyctl --hosts on the fleet, the slow host holding back the reply to
  // the command's first request; the outputs are kept for the password check.
  RunResult onFleet(std::vector<std::string> args) {
    if (m_proxy) m_proxy->armAt(m_proxy->requests() + 1, WireFault::kSlowReply);
    args.insert(args.begin(), {"--hosts", m_inventory, "--password-file", m_rightFile});
    const RunResult r = runProgram(POLICYCTL_PATH, args, env);
    m_seen += r.out + r.err;
    return r;
  }

  // What the failure of host i says, in the table and in JSON.
  static const char* expectedReason(Role role) {
    switch (role) {
      case kDown:
        return "connection failed: ";
      case kSlow:
        return "timed out: ";
      case kRefusesPassword:
        return "authentication refused: ";
      case kGood:
        break;
    }
    return "";
  }
  static int expectedStatus(Role role) { return role == kRefusesPassword ? 7 : 6; }

  // How many instances of `className` the server of host i holds, asked of
  // the server itself (not through the proxy).
  std::size_t stored(const Host& h, const char* className) const {
    cim::ClientOptions options;
    options.user = "admin";
    options.password = kRightPassword;
    cim::CIMClient client(("http://127.0.0.1:" + std::to_string(h.serverPort)).c_str(),
                          "root/cimv2", options);
    return client.enumInstanceNamesE(className).numberOfElements();
  }

  // Checks the table of a run in which every good host's row has `result`
  // and `detail`, and the failures theirs.
  void expectTable(const RunResult& r, const std::string& result, const std::string& detail) {
    const std::vector<std::string> lines = linesOf(r.out);
    ASSERT_EQ(lines.size(), m_hosts.size() + 2) << r.out;
    EXPECT_EQ(lines[0].substr(0, 4), "HOST") << r.out;
    for (std::size_t i = 0; i < m_hosts.size(); ++i) {
      SCOPED_TRACE("host " + std::to_string(i));
      const std::string& row = lines[i + 1];
      EXPECT_EQ(row.substr(0, m_hosts[i].url.size() + 1), m_hosts[i].url + " ") << row;
      const Role role = m_hosts[i].role;
      if (role == kGood) {
        EXPECT_NE(row.find(" " + result + " "), std::string::npos) << row;
        EXPECT_NE(row.find(detail), std::string::npos) << row;
      } else {
        EXPECT_NE(row.find("failed (" + std::to_string(expectedStatus(role))), std::string::npos)
            << row;
        EXPECT_NE(row.find(expectedReason(role)), std::string::npos) << row;
      }
    }
    const std::size_t good = m_hosts.size() - 3;
    const std::string total = std::to_string(m_hosts.size());
    if (result == "ok") {
      EXPECT_EQ(lines.back(),
                std::to_string(good) + " of " + total + " hosts succeeded, 3 failed.");
      EXPECT_EQ(r.err, "policyctl: the command failed on 3 of " + total + " hosts\n");
    } else {
      EXPECT_EQ(lines.back(), "0 of " + total + " hosts succeeded, " + total + " failed.");
    }
    EXPECT_EQ(r.status, 12) << r.err;
  }

  std::vector<Host> m_hosts;
  std::unique_ptr<FaultProxy> m_proxy;
  std::string m_rightFile;
  std::string m_inventory;
  std::string m_seen;  // everything the runs printed
};

TEST_F(FleetTest, EditReachesEveryGoodHostAndEachFailureIsNamed) {
  const RunResult created = onFleet({"create", "web", "load", "--enabled", "1"});
  expectTable(created, "ok", "Created rule \"webload\" in group \"web\".");

  const RunResult added =
      onFleet({"add-condition", "webload", "cpu", "--instance", "web01", "--variable", "CpuLoad",
               "--op", ">", "--value", "90", "--output", "json"});
  EXPECT_EQ(added.status, 12) << added.err;
  const nlohmann::json document = nlohmann::json::parse(added.out);
  ASSERT_EQ(document["hosts"].size(), m_hosts.size()) << added.out;
  EXPECT_EQ(document["succeeded"], m_hosts.size() - 3);
  EXPECT_EQ(document["failed"], 3);
  for (std::size_t i = 0; i < m_hosts.size(); ++i) {
    SCOPED_TRACE("host " + std::to_string(i));
    const nlohmann::json& h = document["hosts"][i];
    EXPECT_EQ(h["host"], m_hosts[i].url);
    EXPECT_EQ(h["line"], lineOf(i));
    EXPECT_EQ(h["namespace"], "root/cimv2");
    EXPECT_TRUE(h["elapsedSeconds"].is_number());
    if (m_hosts[i].role == kGood) {
      EXPECT_EQ(h["ok"], true);
      EXPECT_EQ(h["exitStatus"], 0);
      EXPECT_TRUE(h["error"].is_null());
      // The command's own document, as JSON: the rule as stored.
      EXPECT_EQ(h["output"]["name"], "webload");
      ASSERT_EQ(h["output"]["conditions"].size(), 1u);
      EXPECT_EQ(h["output"]["conditions"][0]["operator"], ">");
    } else {
      EXPECT_EQ(h["ok"], false);
      EXPECT_EQ(h["exitStatus"], expectedStatus(m_hosts[i].role));
      EXPECT_EQ(h["error"].get<std::string>().rfind(expectedReason(m_hosts[i].role), 0), 0u)
          << h["error"];
      EXPECT_TRUE(h["output"].is_null());
    }
  }

  // Every good store has the rule and its condition; the two servers that
  // failed have nothing.
  for (const Host& h : m_hosts) {
    if (h.role == kDown) continue;
    const std::size_t expected = h.role == kGood ? 1 : 0;
    EXPECT_EQ(stored(h, kRuleClass), expected) << h.url;
    EXPECT_EQ(stored(h, kConditionClass), expected) << h.url;
  }

  // Again: the good hosts refuse the rule they have, and keep it as it is.
  const RunResult again = onFleet({"create", "web", "load", "--enabled", "1"});
  expectTable(again, "failed (4 already exists)", "rule \"webload\" already exists");
  for (const Host& h : m_hosts) {
    if (h.role == kGood) {
      EXPECT_EQ(stored(h, kConditionClass), 1u) << h.url;
    }
  }

  // With the right password the host that refused it gets the rule too.
  writeInventory(true);
  const RunResult fixed = onFleet({"create", "web", "load", "--enabled", "1", "--output", "json"});
  const nlohmann::json afterFix = nlohmann::json::parse(fixed.out);
  for (std::size_t i = 0; i < m_hosts.size(); ++i) {
    if (m_hosts[i].role == kRefusesPassword) {
      EXPECT_EQ(afterFix["hosts"][i]["ok"], true) << fixed.out;
      EXPECT_EQ(stored(m_hosts[i], kRuleClass), 1u);
    }
  }

  EXPECT_EQ(m_seen.find(kRightPassword), std::string::npos) << m_seen;
  EXPECT_EQ(m_seen.find(kWrongPassword), std::string::npos) << m_seen;
}

TEST_F(FleetTest, ProgressShowsOnATerminalOnly) {
  const RunResult piped = onFleet({"rules"});
  EXPECT_EQ(piped.status, 12);
  EXPECT_EQ(piped.err.find("hosts done"), std::string::npos) << piped.err;
  EXPECT_EQ(piped.out.find('\r'), std::string::npos);

  if (m_proxy) m_proxy->armAt(m_proxy->requests() + 1, WireFault::kSlowReply);
  const RunResult shown = runOnTerminal(
      POLICYCTL_PATH, {"--hosts", m_inventory, "--password-file", m_rightFile, "rules"}, env,
      "typed-on-the-terminal\n");
  EXPECT_EQ(shown.status, 12) << shown.out;
  const std::string all = std::to_string(m_hosts.size());
  EXPECT_NE(shown.out.find("\rpolicyctl: 0/" + all + " hosts done, 0 failed\x1b[K"),
            std::string::npos)
      << shown.out;
  // Erased before the results, which follow it.
  const std::size_t erased = shown.out.rfind("\r\x1b[K");
  ASSERT_NE(erased, std::string::npos) << shown.out;
  EXPECT_LT(erased, shown.out.find("HOST ")) << shown.out;
  EXPECT_EQ(shown.out.find("hosts done", erased), std::string::npos) << shown.out;
  m_seen += shown.out;
  EXPECT_EQ(m_seen.find(kRightPassword), std::string::npos) << m_seen;
  EXPECT_EQ(m_seen.find(kWrongPassword), std::string::npos) << m_seen;
}

TEST_F(FleetTest, AHostWithoutAPasswordFailsWithoutAPrompt) {
  // No --password-file, no VELA_PASSWORD, a terminal: every host but the
  // one with its own password file says that it has none.
  const RunResult r = runOnTerminal(POLICYCTL_PATH, {"--hosts", m_inventory, "rules"}, env,
                                    "typed-on-the-terminal\n");
  EXPECT_EQ(r.status, 12) << r.out;
  EXPECT_EQ(r.out.find("Password for"), std::string::npos) << r.out;
  const std::string none =
      "no password for admin at http://127.0.0.1:" + std::to_string(m_hosts[0].serverPort) +
      ": give password-file=";
  EXPECT_NE(r.out.find(none), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" failed (2 usage) "), std::string::npos) << r.out;
}

// SIGINT raised by policyctl_killpoint itself after a chosen request, one
// host at a time: before the first host's commit, none is written; right
// after its commit's last request, that commit completes. Either way no
// further host starts.
TEST_F(FleetTest, InterruptStartsNoFurtherHostNorCommit) {
  std::vector<const Host*> good;
  std::string text;
  for (const Host& h : m_hosts) {
    if (h.role != kGood) continue;
    good.push_back(&h);
    text += h.url + "\n";
  }
  const std::string inventory = scratch.path() + "/good.hosts";
  writeFile(inventory, text);
  const std::vector<std::string> create = {
      "--hosts",   inventory, "--parallel", "1",   "--password-file",
      m_rightFile, "create",  "web",        "load"};

  // The requests create makes on one host, its commit last.
  const std::string first = scratch.path() + "/first.hosts";
  writeFile(first, good[0]->url + "\n");
  Environment counting = env;
  counting["VELA_COUNT_REQUESTS"] = scratch.path() + "/count";
  const RunResult counted = runProgram(
      POLICYCTL_KILLPOINT_PATH,
      {"--hosts", first, "--password-file", m_rightFile, "create", "web", "load"}, counting);
  ASSERT_EQ(counted.status, 0) << counted.out << counted.err;
  std::ifstream countFile(scratch.path() + "/count");
  long requests = 0;
  countFile >> requests;
  ASSERT_GT(requests, 1);
  ASSERT_EQ(
      runProgram(POLICYCTL_PATH,
                 {"--url", good[0]->url, "--password-file", m_rightFile, "delete", "webload"}, env)
          .status,
      0);

  struct Case {
    const char* what;
    long after;
    std::string detail;
    std::size_t rulesOnFirst;
  };
  const Case kCases[] = {
      {"before the commit", 1, "interrupted before the commit of rule \"webload\" began", 0},
      {"at the end of the commit", requests,
       "interrupted; the commit of rule \"webload\" completed", 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Environment interrupting = env;
    interrupting["VELA_KILL_AFTER_REQUEST"] = std::to_string(c.after);
    interrupting["VELA_KILL_SIGNAL"] = "INT";
    const RunResult r = runProgram(POLICYCTL_KILLPOINT_PATH, create, interrupting);
    EXPECT_EQ(r.status, 130) << r.err;
    EXPECT_EQ(r.err, "policyctl: interrupted; " + std::to_string(good.size() - 1) + " of " +
                         std::to_string(good.size()) + " hosts not run\n");
    const std::vector<std::string> lines = linesOf(r.out);
    ASSERT_EQ(lines.size(), good.size() + 2) << r.out;
    EXPECT_NE(lines[1].find("failed (130 interrupted)"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find(c.detail), std::string::npos) << lines[1];
    for (std::size_t i = 1; i < good.size(); ++i) {
      EXPECT_NE(lines[i + 1].find(" not run "), std::string::npos) << lines[i + 1];
    }
    EXPECT_EQ(stored(*good[0], kRuleClass), c.rulesOnFirst);
    for (std::size_t i = 1; i < good.size(); ++i) EXPECT_EQ(stored(*good[i], kRuleClass), 0u);
    if (c.rulesOnFirst > 0) {
      runProgram(POLICYCTL_PATH,
                 {"--url", good[0]->url, "--password-file", m_rightFile, "delete", "webload"}, env);
    }
  }
}

}  // namespace
}  // namespace policyctl_test

namespace policyctl_test {
namespace {

// A rule set applied to the fleet: every good host gets it whole, the three
// failures are named, and applying it again changes nothing anywhere.
TEST_F(FleetTest, ARuleSetAppliedReachesEveryGoodHostAndASecondApplyChangesNothing) {
  const std::string file = scratch.path() + "/rules.json";
  writeFile(file,
            R"({"formatVersion": 1, "rules": [{"name": "webload", "group": "web", "enabled": 1,
      "conditions": [{"name": "cpu", "instance": "web01", "variable": "CpuLoad",
                      "operator": ">", "value": "90", "group": 1}],
      "actions": [{"name": "alert", "log": true, "order": 1}]}]})");
  // Each host's result, and on the good ones apply's own account of what it
  // changed: the rule added the first time, nothing the second.
  auto applyOnFleet = [&](const char* what) {
    SCOPED_TRACE(what);
    const RunResult r = onFleet({"apply", file, "--output", "json"});
    EXPECT_EQ(r.status, 12) << r.err;
    const nlohmann::json result = nlohmann::json::parse(r.out);
    std::vector<nlohmann::json> outputs;
    for (std::size_t i = 0; i < m_hosts.size(); ++i) {
      SCOPED_TRACE("host " + std::to_string(i));
      const nlohmann::json& host = result["hosts"][i];
      if (m_hosts[i].role == kGood) {
        EXPECT_EQ(host["ok"], true) << host.dump();
        outputs.push_back(host["output"]);
      } else {
        EXPECT_EQ(host["ok"], false) << host.dump();
        EXPECT_EQ(host["exitStatus"], expectedStatus(m_hosts[i].role)) << host.dump();
        EXPECT_EQ(host["error"].get<std::string>().rfind(expectedReason(m_hosts[i].role), 0), 0u)
            << host.dump();
      }
    }
    return outputs;
  };
  for (const nlohmann::json& output : applyOnFleet("first apply")) {
    EXPECT_NE(output.dump().find("webload"), std::string::npos) << output.dump();
  }
  for (const Host& h : m_hosts) {
    if (!h.server) continue;
    const std::size_t expected = h.role == kGood ? 1 : 0;
    EXPECT_EQ(stored(h, kRuleClass), expected) << h.url;
    EXPECT_EQ(stored(h, kConditionClass), expected) << h.url;
  }
  const std::vector<nlohmann::json> second = applyOnFleet("second apply");
  for (std::size_t i = 1; i < second.size(); ++i) EXPECT_EQ(second[i], second[0]);
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(second[0].dump().find("webload"), std::string::npos) << second[0].dump();
  EXPECT_EQ(m_seen.find(kRightPassword), std::string::npos);
  EXPECT_EQ(m_seen.find(kWrongPassword), std::string::npos);
}

}  // namespace
}  // namespace policyctl_test

namespace policyctl_test {
namespace {

// --debug under --hosts: every traced request is one line that starts with
// the host it went to, and no line holds a password.
TEST_F(FleetTest, DebugLinesNameTheirHost) {
  const RunResult r = onFleet({"--debug", "rules"});
  std::size_t traced = 0;
  for (const std::string& line : linesOf(r.err)) {
    if (line.rfind("policyctl: the command failed on", 0) == 0) continue;
    bool named = false;
    for (const Host& h : m_hosts) {
      named = named || line.rfind(h.url + ": policyctl: ", 0) == 0;
    }
    EXPECT_TRUE(named) << line;
    if (line.find(": policyctl: debug: ") != std::string::npos) ++traced;
  }
  EXPECT_GE(traced, m_hosts.size() - 3) << r.err;
  EXPECT_EQ(m_seen.find(kRightPassword), std::string::npos);
}

}  // namespace
}  // namespace policyctl_test
