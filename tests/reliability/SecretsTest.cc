// Passwords stay secret: no exception of the client, no line of the
// server's log, no output of policyctl and no process title holds one, in
// any form (as typed, percent-encoded, or inside the Basic credentials);
// and the server starts only with a credentials file its owner alone can
// read, saying why otherwise.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <vela/cim/CIMClient.h>
#include <vela/cim/Exception.h>

#include "HostileServer.h"
#include "RawHttp.h"
#include "Records.h"
#include "ReliabilitySupport.h"

namespace reliability_test {
namespace {

// The '#' makes the percent-encoded form differ from the typed one: it becomes Wr0ng-Guess%2377.
const char kWrongPassword[] = "Wr0ng-Guess#77";

// The forms in which `password` of `user` could leak.
std::vector<std::string> formsOf(const std::string& user, const std::string& password) {
  std::string encoded;
  // Taken as unsigned char so that isalnum() gets a value in its range and `c >> 4` stays between
  // 0 and 15 as an index into kHex, even for bytes above 127.
  for (unsigned char c : password) {
    static const char kHex[] = "0123456789ABCDEF";
    if (std::isalnum(c) || c == '-') {
      encoded += static_cast<char>(c);
    } else {
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 15];
    }
  }
  // The order matters to callers, which take element 1 as the password to put in a URL. substr(6)
  // drops "Basic ", so the base64 text is found even where it appears without its scheme.
  return {password, encoded, basicAuthorization(user, password).substr(6)};
}

// `text` with every form in `forms` replaced, so that a failure message
// shows where a secret was without showing it.
std::string masked(std::string text, const std::vector<std::string>& forms) {
  for (const std::string& form : forms) {
    // The search resumes at the replacement, so repeated occurrences are all masked. A form must
    // not be empty: it would match at every position and the loop would not end.
    for (std::size_t at = text.find(form); at != std::string::npos; at = text.find(form, at)) {
      text.replace(at, form.size(), "<SECRET>");
    }
  }
  return text;
}

// Never prints a secret, not even when it finds one.
void expectNoSecret(const std::string& text, const std::vector<std::string>& forms) {
  const std::string shown = masked(text, forms);
  // The comparison is made inside EXPECT_TRUE because EXPECT_EQ would print both operands on
  // failure, and with them the unmasked text.
  EXPECT_TRUE(shown == text) << "a password leaked into: " << shown;
}

// The forms of the right and the wrong password together, built once on first use. A test can look
// for both without tracking which one a given run used.
const std::vector<std::string>& secrets() {
  static const std::vector<std::string> all = [] {
    std::vector<std::string> forms = formsOf(kAdmin, kAdminPassword);
    for (const std::string& wrong : formsOf(kAdmin, kWrongPassword)) forms.push_back(wrong);
    return forms;
  }();
  return all;
}

// The faults that both the client and policyctl are run against; the tests expect each one they
// use to end in an error, since it is the error's text that is examined.
const WireFault kFaults[] = {WireFault::kRefused,         WireFault::kResetBeforeRequest,
                             WireFault::kResetAfterReply, WireFault::kCutReply,
                             WireFault::kSlowReply,       WireFault::kGarbageReply,
                             WireFault::kGarbageBody};

// The password reaches the client in two ways, inside the URL and through the options, and each is
// tried against every fault, because an error message may quote either source.
TEST(SecretsTest, NoClientExceptionHoldsThePassword) {
  HostileServer server;
  FaultProxy proxy(server.port());
  const std::string host = "127.0.0.1:" + std::to_string(proxy.port());
  struct Source {
    const char* what;
    std::string url;
    cim::ClientOptions options;
  };
  cim::ClientOptions fromOptions;
  fromOptions.user = kAdmin;
  fromOptions.password = kAdminPassword;
  const std::vector<Source> sources = {
      {"the URL",
       "http://" + std::string(kAdmin) + ":" + formsOf(kAdmin, kAdminPassword)[1] + "@" + host,
       cim::ClientOptions()},
      {"the options", "http://" + host, fromOptions}};
  for (const Source& source : sources) {
    SCOPED_TRACE(source.what);
    for (WireFault fault : kFaults) {
      SCOPED_TRACE(faultName(fault));
      cim::ClientOptions options = source.options;
      // Keeps the slow reply short: the client gives up after 300 ms and throws, instead of
      // waiting out its usual timeout.
      options.requestTimeoutMs = 300;
      cim::CIMClient client(cim::String(source.url), "root/cimv2", options);
      // The fault is set for the next request counted from now, whatever number of requests the
      // earlier rounds made.
      proxy.armAt(proxy.requests() + 1, fault);
      try {
        client.enumInstanceNamesE(kRecordClass);
        ADD_FAILURE() << "no exception";
      } catch (const std::exception& e) {
        expectNoSecret(e.what(), secrets());
      }
      // Disarmed before the next round, so that a fault which was not used up cannot strike a
      // later request.
      proxy.disarm();
    }
  }
  // The last case goes straight to the server, without the proxy, so the failure comes from the
  // rejected credentials and not from the wire. The expected kind is checked too, as another error
  // would say nothing about how a refused password is reported.
  cim::ClientOptions wrong;
  wrong.user = kAdmin;
  wrong.password = kWrongPassword;
  try {
    cim::CIMClient(cim::String("http://127.0.0.1:") + cim::String(server.port()), "root/cimv2",
                   wrong)
        .enumInstanceNamesE(kRecordClass);
    ADD_FAILURE() << "a wrong password was accepted";
  } catch (const cim::TransportException& e) {
    EXPECT_EQ(e.getKind(), cim::TransportException::AUTHENTICATION) << masked(e.what(), secrets());
    expectNoSecret(e.what(), secrets());
  }
}

TEST(SecretsTest, NoServerLogLineHoldsAPassword) {
  HostileServer server;
  // Ordinary traffic comes first, so the log examined below also covers requests that succeed with
  // the right password.
  for (int i = 0; i < 5; ++i) ASSERT_EQ(server.serveNormalClient(), "");
  const HeaderList cimHeaders = {{"CIMOperation", "MethodCall"},
                                 {"CIMMethod", "EnumerateInstanceNames"},
                                 {"CIMObject", "root%2Fcimv2"}};
  auto with = [&](HeaderList extra) {
    HeaderList headers = cimHeaders;
    headers.insert(headers.end(), extra.begin(), extra.end());
    return headers;
  };
  const std::string wrong = basicAuthorization(kAdmin, kWrongPassword);
  const std::string right = server.authorization();
  // The password stands where the user name belongs, as when the two are mixed up; a log line
  // naming the refused user would then print it.
  const std::string passwordOnly = "Basic " + basicAuthorization(kAdminPassword, "").substr(6);
  // Each request puts a secret where a log line might quote it: in the credentials, in the query
  // of a known or unknown path, at the end of a header of over 9000 bytes, or as the value of
  // Expect. They also fail at different stages, from framing to authentication to the XML body.
  const std::vector<std::string> requests = {
      requestBytes("POST", "/cimom", with({{"Authorization", wrong}}), "<x/>"),
      requestBytes("POST", "/cimom", with({{"Authorization", passwordOnly}}), "<x/>"),
      requestBytes("POST", "/cimom", with({{"Authorization", right}}), "not xml"),
      requestBytes("POST", "/cimom?password=" + std::string(kAdminPassword),
                   with({{"Authorization", right}}), "<x/>"),
      requestBytes("POST", "/elsewhere?password=" + std::string(kAdminPassword),
                   with({{"Authorization", right}}), "<x/>"),
      requestBytes("GET", "/cimom?password=" + std::string(kAdminPassword),
                   with({{"Authorization", right}}), ""),
      requestBytes("POST", "/cimom",
                   with({{"Authorization", right}, {"X-Long", std::string(9000, 'p') + right}}),
                   "<x/>"),
      requestBytes("POST", "/cimom", with({{"Authorization", right}, {"Expect", kAdminPassword}}),
                   "<x/>"),
  };
  for (const std::string& request : requests) {
    HttpMessage reply;
    // Any status will do; what matters is that the server answered, and so dealt with the request,
    // before its log is read.
    EXPECT_TRUE(exchange(server.port(), request, reply));
  }
  const std::vector<std::string> log = server.log();
  // Guards against an empty check: with no lines logged, the loop below would pass without looking
  // at anything.
  EXPECT_GE(log.size(), requests.size());
  for (const std::string& line : log) expectNoSecret(line, secrets());
}

std::string cimserverLog(const TemporaryDirectory& scratch) {
  return readFile(scratch.file("log"));
}

// Starts the real server once for each file mode and tells acceptance from refusal by a listening
// port or by exit status 1.
TEST(SecretsTest, TheServerStartsOnlyWithACredentialsFileItsOwnerAloneCanRead) {
  struct ModeCase {
    unsigned mode;
    bool starts;
  };
  // The modes from 0640 to 0602 each add a single permission for group or others to 0600, so read
  // and write access are each shown to be enough for a refusal.
  const ModeCase kModes[] = {{0600, true},  {0400, true},  {0640, false}, {0604, false},
                             {0620, false}, {0602, false}, {0644, false}, {0666, false}};
  for (const ModeCase& c : kModes) {
    // Each octal digit is three bits, so 0640 shifted by 6, 3 and 0 gives 6, 4 and 0, and the
    // trace reads "mode 0640".
    SCOPED_TRACE("mode 0" + std::to_string((c.mode >> 6) & 7) + std::to_string((c.mode >> 3) & 7) +
                 std::to_string(c.mode & 7));
    TemporaryDirectory scratch;
    const std::string credentials = scratch.file("credentials");
    writeFile(credentials, std::string(kAdmin) + ":" + kAdminPassword + "\n", c.mode);
    // Port 0 lets the system choose a free port, which waitForListeningPort() then reports.
    ChildProcess server(VELA_CIMSERVER_PATH,
                        {"--repository", "memory:", "--port", "0", "--credentials", credentials},
                        scratch.file("log"));
    if (c.starts) {
      EXPECT_GT(server.waitForListeningPort(), 0) << masked(cimserverLog(scratch), secrets());
      // A server that started runs until told to stop, and must exit with 0 on SIGTERM; a refused
      // one is waited for without a signal, because it has to end by itself.
      server.signal(SIGTERM);
      EXPECT_EQ(server.wait(), 0);
    } else {
      EXPECT_EQ(server.wait(), 1);
      const std::string log = cimserverLog(scratch);
      // The message must name the file and, below, the remedy, so that whoever starts the server
      // can put it right from the log alone.
      EXPECT_NE(log.find(credentials + ": group or others may access it"), std::string::npos)
          << masked(log, secrets());
      EXPECT_NE(log.find("chmod 600"), std::string::npos) << masked(log, secrets());
      expectNoSecret(log, secrets());
    }
  }
}

// The first line is well formed but holds the wrong password, and the second is the bare right
// one. Both are among secrets(), so quoting either line is caught, while the line number must
// still be given.
TEST(SecretsTest, AMalformedCredentialsFileIsRefusedWithoutQuotingIt) {
  TemporaryDirectory scratch;
  const std::string credentials = scratch.file("credentials");
  // The second line lost its user: it is nothing but the password.
  writeFile(credentials, std::string(kAdmin) + ":" + kWrongPassword + "\n" + kAdminPassword + "\n",
            0600);
  ChildProcess server(VELA_CIMSERVER_PATH,
                      {"--repository", "memory:", "--port", "0", "--credentials", credentials},
                      scratch.file("log"));
  EXPECT_EQ(server.wait(), 1);
  const std::string log = cimserverLog(scratch);
  EXPECT_NE(log.find("line 2 is not user:password"), std::string::npos) << masked(log, secrets());
  expectNoSecret(log, secrets());
}

// The NUL-separated command line of `pid`, as ps shows it.
std::string processTitle(pid_t pid) {
  // Linux keeps the arguments of a process here with a NUL after each; they become spaces so that
  // the title reads as one line in a failure message.
  std::string title = readFile("/proc/" + std::to_string(pid) + "/cmdline");
  for (char& c : title) {
    if (c == '\0') c = ' ';
  }
  return title;
}

// A running vela-cimserver with the policy schema loaded, and the means to run policyctl against
// it. The server outlives the separate policyctl runs of a test, so its log gathers what all of
// them caused.
class PolicyctlSecretsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string credentials = m_scratch.file("credentials");
    writeFile(credentials, std::string(kAdmin) + ":" + kAdminPassword + "\n", 0600);
    m_server.reset(new ChildProcess(VELA_CIMSERVER_PATH,
                                    {"--repository", "memory:", "--mof",
                                     std::string(VELA_SOURCE_DIR) + "/schema/vela-policy.mof",
                                     "--port", "0", "--credentials", credentials},
                                    m_scratch.file("server.log")));
    m_port = m_server->waitForListeningPort();
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with an
    // unusable port.
    ASSERT_GT(m_port, 0) << "vela-cimserver did not start";
    m_passwordFile = m_scratch.file("password");
    writeFile(m_passwordFile, std::string(kAdminPassword) + "\n", 0600);
  }

  // An empty password leaves VELA_PASSWORD out altogether, rather than setting it to nothing. HOME
  // and XDG_DATA_HOME point into the scratch directory, away from the files of the user running
  // the tests.
  Environment environment(const std::string& password = "") const {
    Environment env = {
        {"PATH", "/usr/bin:/bin"}, {"HOME", m_scratch.path()}, {"XDG_DATA_HOME", m_scratch.path()}};
    if (!password.empty()) env["VELA_PASSWORD"] = password;
    return env;
  }
  // Holds the user but no password, so policyctl has to get that from a file or from the
  // environment.
  std::string url(int port) const {
    return "http://" + std::string(kAdmin) + "@127.0.0.1:" + std::to_string(port);
  }

  // Runs policyctl to its end; returns its exit status, and its output
  // (standard output, then standard error) in `output`.
  int policyctl(const std::vector<std::string>& args, const Environment& env, std::string& output) {
    // The counter gives each run its own error file: policyctl.err.1, then policyctl.err.2, and so
    // on.
    const std::string errors = m_scratch.file("policyctl.err." + std::to_string(++m_runs));
    ChildProcess run(POLICYCTL_PATH, args, errors, env);
    output = run.readOutput();
    const int status = run.wait();
    // Read only after wait(), when the process has ended and everything it wrote to standard error
    // is in the file.
    output += readFile(errors);
    return status;
  }

  // Declared before m_server and therefore destroyed after it: the directory has to outlast the
  // server, whose log and credentials are in it.
  TemporaryDirectory m_scratch;
  std::unique_ptr<ChildProcess> m_server;
  int m_port = 0;
  std::string m_passwordFile;
  int m_runs = 0;
};

// Covers success, a refused password and a refused URL, with and without the request trace of
// --debug. The exit status is checked as well, so that a run which failed early for another reason
// does not count as proof.
TEST_F(PolicyctlSecretsTest, NoOutputOfPolicyctlHoldsThePassword) {
  struct Run {
    const char* what;
    std::vector<std::string> args;
    // Empty when the run is to have no VELA_PASSWORD.
    std::string passwordInEnvironment;
    int status;
  };
  const std::string wrongFile = m_scratch.file("wrong");
  writeFile(wrongFile, std::string(kWrongPassword) + "\n", 0600);
  // policyctl is expected to turn this URL down with status 2, and its complaint must not repeat
  // the URL with the password in it.
  const std::string urlWithPassword = "http://" + std::string(kAdmin) + ":" +
                                      formsOf(kAdmin, kAdminPassword)[1] +
                                      "@127.0.0.1:" + std::to_string(m_port);
  const std::vector<Run> runs = {
      {"password file", {"--url", url(m_port), "--password-file", m_passwordFile, "rules"}, "", 0},
      {"environment", {"--url", url(m_port), "rules", "--output", "json"}, kAdminPassword, 0},
      {"wrong password file", {"--url", url(m_port), "--password-file", wrongFile, "rules"}, "", 7},
      {"wrong password in the environment", {"--url", url(m_port), "rules"}, kWrongPassword, 7},
      {"a password in the URL", {"--url", urlWithPassword, "rules"}, "", 2},
      {"the trace of each request",
       {"--debug", "--url", url(m_port), "--password-file", m_passwordFile, "rules"},
       "",
       0},
      {"the trace of a refused request",
       {"--debug", "--url", url(m_port), "rules"},
       kWrongPassword,
       7},
  };
  for (const Run& r : runs) {
    SCOPED_TRACE(r.what);
    std::string output;
    EXPECT_EQ(policyctl(r.args, environment(r.passwordInEnvironment), output), r.status)
        << masked(output, secrets());
    expectNoSecret(output, secrets());
  }
  // The same runs are checked from the other side: the server saw the right and the wrong
  // credentials and must have logged neither.
  expectNoSecret(readFile(m_scratch.file("server.log")), secrets());
}

TEST_F(PolicyctlSecretsTest, NoFaultOnTheWireMakesPolicyctlShowThePassword) {
  FaultProxy proxy(m_port);
  for (WireFault fault : kFaults) {
    if (fault == WireFault::kSlowReply) continue;  // policyctl waits its full minute
    SCOPED_TRACE(faultName(fault));
    proxy.armAt(proxy.requests() + 1, fault);
    std::string output;
    // Any status but 0 is accepted, since the faults differ in how they fail; the output is what
    // is being tested.
    EXPECT_NE(policyctl({"--url", url(proxy.port()), "--password-file", m_passwordFile, "rules"},
                        environment(), output),
              0);
    expectNoSecret(output, secrets());
    proxy.disarm();
  }
}

TEST_F(PolicyctlSecretsTest, NoProcessTitleHoldsThePassword) {
  expectNoSecret(processTitle(m_server->pid()), secrets());
  // policyctl held up by a reply that does not come: its title is read while
  // it waits, with the password from a file and from the environment.
  FaultProxy proxy(m_port);
  // Both runs get VELA_PASSWORD from environment(kAdminPassword) below; the first also names the
  // password file.
  const std::vector<std::vector<std::string>> argumentLists = {
      {"--url", url(proxy.port()), "--password-file", m_passwordFile, "rules"},
      {"--url", url(proxy.port()), "rules"}};
  for (const std::vector<std::string>& args : argumentLists) {
    proxy.armAt(proxy.requests() + 1, WireFault::kSlowReply);
    // Counted before policyctl starts; taken later, the count could already include its request,
    // and the loop below would wait for a second one.
    const std::size_t before = proxy.requests();
    ChildProcess waiting(POLICYCTL_PATH, args, m_scratch.file("waiting.err"),
                         environment(kAdminPassword));
    // Waits up to 10 seconds, 1000 rounds of 10 ms. Once the request has arrived, policyctl is
    // certainly running and has its password in hand, so its title is read at the moment that
    // matters.
    for (int i = 0; i < 1000 && proxy.requests() == before; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GT(proxy.requests(), before) << "policyctl sent nothing";
    const std::string title = processTitle(waiting.pid());
    // Shows that a real command line was read; an empty title would pass the next check without
    // proving anything.
    EXPECT_NE(title.find("rules"), std::string::npos);
    expectNoSecret(title, secrets());
    // The reply is held back, so the process is killed rather than left to finish, and wait() then
    // collects it before the next round.
    waiting.signal(SIGKILL);
    waiting.wait();
    proxy.disarm();
  }
}

}  // namespace
}  // namespace reliability_test
