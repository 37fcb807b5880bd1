// The vela-cimserver command: its help, and the setups it refuses to start
// with, each with one line saying why (never a password).

#include <gtest/gtest.h>

#include <string>

#include "ServerFixture.h"
#include "TemporaryDirectory.h"

namespace {

using vela::test::Completed;
using vela::test::runToCompletion;
using vela_test::TemporaryDirectory;

// Takes the arguments by value because the program path is inserted in front of them; execv does
// no PATH search, so it has to be a path.
Completed server(std::vector<std::string> args) {
  args.insert(args.begin(), VELA_CIMSERVER_PATH);
  return runToCompletion(args);
}

TEST(CommandTest, HelpListsEveryOption) {
  const Completed help = server({"--help"});
  EXPECT_EQ(help.exitStatus, 0);
  for (const char* option :
       {"--repository", "--mof", "--bind", "--port", "--credentials", "--max-request-bytes",
        "--tls-cert", "--tls-key", "--namespace", "--no-association-operations"}) {
    EXPECT_NE(help.output.find(option), std::string::npos) << option;
  }
}

TEST(CommandTest, VersionNamesTheServerAndTheLibrariesLoaded) {
  const Completed version = server({"--version"});
  EXPECT_EQ(version.exitStatus, 0);
  for (const char* part : {"vela-cimserver ", "libvela-cim ", "libcurl ", "SQLite ", "pugixml ",
                           "libmicrohttpd ", "GnuTLS ", "OpenSSL "}) {
    // The space at the end of each part makes sure the name is followed by something on the same
    // line, rather than ending it.
    EXPECT_NE(version.output.find(part), std::string::npos) << part << ": " << version.output;
  }
}

struct RefusalCase {
  const char* what;
  // Replaced only at the start of an argument, and in `reason` likewise.
  std::vector<std::string> args;  // "@DIR" is replaced by the scratch directory
  const char* reason;
};

TEST(CommandTest, BadSetupsAreRefusedSayingWhy) {
  TemporaryDirectory dir;
  // Mode 0644 lets group and others read the file, which is what the first case must be refused
  // for.
  dir.write("open-credentials", "admin:Cmd-Pa55word\n", 0644);
  dir.write("bad.mof", "class Broken {");
  const RefusalCase cases[] = {
      {"credentials readable by others", {"--credentials", "@DIR/open-credentials"}, "chmod 600"},
      {"credentials file absent", {"--credentials", "@DIR/absent"}, "@DIR/absent"},
      {"a certificate without its key",
       {"--tls-cert", vela_test::policySchemaPath()},
       "both a certificate file and a key file"},
      {"a MOF that does not compile", {"--mof", "@DIR/bad.mof"}, "bad.mof"},
      {"a repository URL of no known form", {"--repository", "ftp://x"}, "ftp://x"},
      {"a port out of range", {"--port", "70000"}, "--port"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Port 0 lets the system pick a free port, so a server that does start can't collide with
    // another. The port case adds a second --port after this one, giving "--port 0 --port 70000",
    // and the later value must be refused.
    std::vector<std::string> args = {"--port", "0"};
    // A copy, so that the replacement leaves the table as it is. With the directory /tmp/x,
    // "@DIR/absent" becomes "/tmp/x/absent".
    for (std::string a : c.args) {
      if (a.rfind("@DIR", 0) == 0) a.replace(0, 4, dir.path());
      args.push_back(a);
    }
    std::string reason = c.reason;
    if (reason.rfind("@DIR", 0) == 0) reason.replace(0, 4, dir.path());
    const Completed run = server(args);
    EXPECT_NE(run.exitStatus, 0) << run.output;
    // This is the check that proves a refusal: a server that started after all would be killed by
    // the alarm in runToCompletion and give -1, which is also not 0.
    EXPECT_NE(run.output.find(reason), std::string::npos) << run.output;
    // Only the first case names the file with this password, but the check costs nothing in the
    // others.
    EXPECT_EQ(run.output.find("Cmd-Pa55word"), std::string::npos) << run.output;
  }
}

}  // namespace
