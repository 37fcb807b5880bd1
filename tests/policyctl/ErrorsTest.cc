// Every class of failure: one line "policyctl: <what failed>" on standard
// error, its own exit status, nothing changed, and never a password.

#include <gtest/gtest.h>

#include "PolicyctlFixture.h"
#include "RefusedInput.h"

namespace policyctl_test {
namespace {

struct ErrorCase {
  const char* what;
  std::vector<std::string> args;
  int status;
  // The exact diagnostic; empty for the command-line parser's own wording,
  // of which only the frame is checked.
  const char* err;
};

const ErrorCase kErrors[] = {
    {"show an unknown rule",
     {"show", "nosuch"},
     3,
     "policyctl: no rule \"nosuch\" in namespace root/cimv2\n"},
    {"rule names are case-sensitive",
     {"show", "WebLoad"},
     3,
     "policyctl: no rule \"WebLoad\" in namespace root/cimv2\n"},
    {"set an unknown rule",
     {"set", "nosuch", "--enabled", "1"},
     3,
     "policyctl: no rule \"nosuch\" in namespace root/cimv2\n"},
    {"rename an unknown rule",
     {"rename", "nosuch", "other"},
     3,
     "policyctl: no rule \"nosuch\" in namespace root/cimv2\n"},
    {"delete an unknown rule",
     {"delete", "nosuch"},
     3,
     "policyctl: no rule \"nosuch\" in namespace root/cimv2\n"},
    {"add a condition to an unknown rule",
     {"add-condition", "nosuch", "c", "--instance", "i", "--variable", "v", "--op", "<", "--value",
      "1"},
     3,
     "policyctl: no rule \"nosuch\" in namespace root/cimv2\n"},
    {"modify an unknown condition",
     {"modify-condition", "webload", "nope", "--value", "1"},
     3,
     "policyctl: no condition \"nope\" in rule \"webload\"\n"},
    {"delete an unknown condition",
     {"delete-condition", "webload", "nope"},
     3,
     "policyctl: no condition \"nope\" in rule \"webload\"\n"},
    {"modify an unknown action",
     {"modify-action", "webload", "nope", "--order", "1"},
     3,
     "policyctl: no action \"nope\" in rule \"webload\"\n"},
    {"delete an unknown action",
     {"delete-action", "webload", "nope"},
     3,
     "policyctl: no action \"nope\" in rule \"webload\"\n"},
    {"create a rule that exists",
     {"create", "web", "load"},
     4,
     "policyctl: rule \"webload\" already exists in namespace root/cimv2\n"},
    {"create a real name that exists",
     {"create", "other", "webload", "--real-name"},
     4,
     "policyctl: rule \"webload\" already exists in namespace root/cimv2\n"},
    {"rename onto an existing rule",
     {"rename", "webload", "dbidle"},
     4,
     "policyctl: rule \"dbidle\" already exists in namespace root/cimv2\n"},
    {"rename onto itself",
     {"rename", "webload", "webload"},
     4,
     "policyctl: rule \"webload\" already exists in namespace root/cimv2\n"},
    {"add a condition whose name is present",
     {"add-condition", "webload", "cpu", "--instance", "i", "--variable", "v", "--op", "<",
      "--value", "1"},
     4,
     "policyctl: condition \"cpu\" already exists in rule \"webload\"\n"},
    {"add an action whose name is present",
     {"add-action", "webload", "alert"},
     4,
     "policyctl: action \"alert\" already exists in rule \"webload\"\n"},
    {"add with a bad operator",
     {"add-condition", "webload", "c", "--instance", "i", "--variable", "v", "--op", "=~",
      "--value", "1"},
     2,
     "policyctl: bad operator \"=~\": use one of < == > >= != <=\n"},
    {"modify with a bad operator",
     {"modify-condition", "webload", "cpu", "--op", "="},
     2,
     "policyctl: bad operator \"=\": use one of < == > >= != <=\n"},
    {"set without a setting",
     {"set", "webload"},
     2,
     "policyctl: set: nothing to change; give at least one setting\n"},
    {"modify a condition without a field",
     {"modify-condition", "webload", "cpu"},
     2,
     "policyctl: modify-condition: nothing to change; give --instance, --variable, --op, "
     "--value or --group\n"},
    {"modify an action without a field",
     {"modify-action", "webload", "alert"},
     2,
     "policyctl: modify-action: nothing to change; give --log, --no-log or --order\n"},
    {"a setting above 65535",
     {"set", "webload", "--enabled", "65536"},
     2,
     "policyctl: --enabled: 65536 is out of range: give a number from 0 to 65535 (see "
     "policyctl --help)\n"},
    {"a setting far above 65535",
     {"set", "webload", "--decision-strategy", "000099999999999999999999"},
     2,
     "policyctl: --decision-strategy: 99999999999999999999 is out of range: give a number from "
     "0 to 65535 (see policyctl --help)\n"},
    {"a negative group",
     {"modify-condition", "webload", "cpu", "--group", "-1"},
     2,
     "policyctl: --group: \"-1\" is not a number: give a decimal number from 0 to 65535 (see "
     "policyctl --help)\n"},
    {"an order that is not a number",
     {"modify-action", "webload", "alert", "--order", "x"},
     2,
     "policyctl: --order: \"x\" is not a number: give a decimal number from 0 to 65535 (see "
     "policyctl --help)\n"},
    {"a hexadecimal setting",
     {"set", "webload", "--enabled", "0x10"},
     2,
     "policyctl: --enabled: \"0x10\" is not a number: give a decimal number from 0 to 65535 "
     "(see policyctl --help)\n"},
    {"a fraction",
     {"set", "webload", "--sequenced-actions", "1.5"},
     2,
     "policyctl: --sequenced-actions: \"1.5\" is not a number: give a decimal number from 0 to "
     "65535 (see policyctl --help)\n"},
    {"an empty number",
     {"set", "webload", "--execution-strategy", ""},
     2,
     "policyctl: --execution-strategy: \"\" is not a number: give a decimal number from 0 to "
     "65535 (see policyctl --help)\n"},
    {"a number with a sign",
     {"create", "web", "peak", "--condition-list-type", "+1"},
     2,
     "policyctl: --condition-list-type: \"+1\" is not a number: give a decimal number from 0 "
     "to 65535 (see policyctl --help)\n"},
    {"an unknown command",
     {"frobnicate"},
     2,
     "policyctl: unknown command \"frobnicate\" (see policyctl --help)\n"},
    {"a command missing its last letter",
     {"rule"},
     2,
     "policyctl: unknown command \"rule\"; did you mean \"rules\"? (see policyctl --help)\n"},
    {"a command with two letters swapped",
     {"shwo", "webload"},
     2,
     "policyctl: unknown command \"shwo\"; did you mean \"show\"? (see policyctl --help)\n"},
    {"a command with a letter replaced",
     {"add-acton", "webload", "a"},
     2,
     "policyctl: unknown command \"add-acton\"; did you mean \"add-action\"? (see policyctl "
     "--help)\n"},
    {"a misspelt global option after the command",
     {"rules", "--outptu", "json"},
     2,
     "policyctl: unknown option --outptu; did you mean --output? (see policyctl --help)\n"},
    {"a misspelt global option before the command",
     {"--outptu", "json", "rules"},
     2,
     "policyctl: unknown option --outptu; did you mean --output? (see policyctl --help)\n"},
    {"a misspelt option of the command",
     {"modify-action", "webload", "alert", "--nolog"},
     2,
     "policyctl: unknown option --nolog; did you mean --no-log? (see policyctl --help)\n"},
    {"an option of another command",
     {"show", "webload", "--order", "1"},
     2,
     "policyctl: unknown option --order (see policyctl --help)\n"},
    {"an unknown short option",
     {"-x", "rules"},
     2,
     "policyctl: unknown option -x (see policyctl --help)\n"},
    {"help on an unknown command",
     {"help", "rulez"},
     2,
     "policyctl: unknown command \"rulez\"; did you mean \"rules\"? (see policyctl help)\n"},
    {"no command", {}, 2, "policyctl: no command given (see policyctl --help)\n"},
    {"a missing argument", {"show"}, 2, ""},
    {"a required option missing",
     {"add-condition", "webload", "c", "--instance", "i", "--op", "<", "--value", "1"},
     2,
     ""},
    {"an unknown output format", {"rules", "--output", "yaml"}, 2, ""},
    {"a password file without a user in the URL",
     {"--url", "http://127.0.0.1:1", "--password-file", "/nonexistent", "rules"},
     2,
     "policyctl: --password-file needs a user in the URL, as in http://USER@host:5988\n"},
    {"a user without a password and no terminal",
     {"--url", "http://admin@127.0.0.1:1", "rules"},
     2,
     "policyctl: no password for user \"admin\": give --password-file FILE or set VELA_PASSWORD "
     "(there is no terminal to ask on)\n"},
    {"an unknown --url scheme",
     {"--url", "ftp://host", "rules"},
     2,
     "policyctl: --url must be memory:, sqlite:PATH, http://[user@]host[:port] or "
     "https://[user@]host[:port]\n"},
    {"a bad percent-escape in the --url user",
     {"--url", "http://ad%zmin@127.0.0.1:1", "rules"},
     2,
     "policyctl: bad --url: a \"%\" in the user name is not followed by two hexadecimal "
     "digits\n"},
    {"a bad percent-escape in the --url file",
     {"--url", "sqlite:/tmp/50%off.db", "rules"},
     2,
     "policyctl: bad --url: a \"%\" in the file name is not followed by two hexadecimal "
     "digits\n"},
};

TEST_F(PolicyctlTest, EachErrorHasItsLineAndStatusAndChangesNothing) {
  createWebRule();
  ok({"create", "db", "idle"});
  const std::string before = ok({"show", "webload", "--output", "json"});
  for (const ErrorCase& c : kErrors) {
    SCOPED_TRACE(c.what);
    const RunResult r = run(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    if (c.err[0] != '\0') {
      EXPECT_EQ(r.err, c.err);
    } else {
      EXPECT_EQ(r.err.rfind("policyctl: ", 0), 0u) << r.err;
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
  }
  EXPECT_EQ(ok({"show", "webload", "--output", "json"}), before);
}

TEST_F(PolicyctlTest, InputACimomWouldRefuseIsRefusedBeforeItIsStored) {
  createWebRule();
  const std::string before = ok({"show", "webload", "--output", "json"});
  expectEachInputRefused([this](const std::vector<std::string>& args) { return run(args); });
  EXPECT_EQ(ok({"show", "webload", "--output", "json"}), before);
  EXPECT_EQ(ok({"rules"}),
            "NAME     GROUP  ENABLED  CONDITIONS  ACTIONS\n"
            "webload  web    1        1           1\n");
}

TEST_F(PolicyctlTest, HelpOfEveryCommandTouchesNoRepository) {
  const char* kCommands[] = {"rules",
                             "show",
                             "create",
                             "set",
                             "rename",
                             "delete",
                             "add-condition",
                             "modify-condition",
                             "delete-condition",
                             "add-action",
                             "modify-action",
                             "delete-action",
                             "demo"};
  for (const char* command : kCommands) {
    SCOPED_TRACE(command);
    const RunResult r = run({command, "--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find(std::string("policyctl ") + command), std::string::npos) << r.out;
    // The global options too, since they may follow the command's name.
    for (const char* global : {"--url", "--namespace", "--output", "--timeout", "--debug"}) {
      EXPECT_NE(r.out.find(std::string("\n  ") + global + " "), std::string::npos) << global;
    }
    EXPECT_EQ(ok({"help", command}), r.out);
  }
  EXPECT_EQ(run({"--help"}).status, 0);
  EXPECT_EQ(ok({"help"}), run({"--help"}).out);
  EXPECT_FALSE(fileExists(defaultRepositoryFile()));
}

// Output that cannot be written is a failure, whatever the command printed.
TEST_F(PolicyctlTest, OutputThatCannotBeWrittenIsAFailure) {
  createWebRule();
  struct Case {
    const char* what;
    const char* redirect;
    const char* reason;
  };
  const Case kCases[] = {
      {"a full device", ">/dev/full", "No space left on device"},
      {"standard output closed", ">&-", "Bad file descriptor"},
  };
  const std::vector<std::vector<std::string>> kCommands = {
      {"rules"}, {"show", "webload", "--output", "json"}, {"set", "webload", "--enabled", "2"}};
  for (const Case& c : kCases) {
    for (const std::vector<std::string>& command : kCommands) {
      SCOPED_TRACE(std::string(c.what) + ": " + command[0]);
      std::vector<std::string> args = {"-c", std::string("exec \"$0\" \"$@\" ") + c.redirect,
                                       POLICYCTL_PATH};
      args.insert(args.end(), command.begin(), command.end());
      const RunResult r = runProgram("/bin/sh", args, env);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, std::string("policyctl: cannot write the output: ") + c.reason + "\n");
    }
  }
}

TEST_F(PolicyctlTest, ServerErrorNamesItsStatusCode) {
  // A repository of the user's own making, without the policy classes.
  const std::string mof = scratch.path() + "/other.mof";
  writeFile(mof, "class Other_Thing { [Key] string Name; };\n");
  useUrl("sqlite:" + scratch.path() + "/other.db?mof=" + mof);
  const RunResult r = run({"rules"});
  EXPECT_EQ(r.status, 5);
  EXPECT_EQ(r.err.rfind("policyctl: server error CIM_ERR_INVALID_CLASS (5)", 0), 0u) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
}

TEST_F(PolicyctlTest, ConnectionRefusedIsAConnectionError) {
  useUrl("http://127.0.0.1:" + std::to_string(unusedLoopbackPort()));
  const RunResult r = run({"rules"});
  EXPECT_EQ(r.status, 6);
  EXPECT_EQ(r.err.rfind("policyctl: connection failed: ", 0), 0u) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  EXPECT_EQ(r.out, "");
}

TEST_F(PolicyctlTest, PasswordInUrlIsRefusedWithoutRepeatingIt) {
  useUrl("http://admin:Hunter2secret@127.0.0.1:5988");
  const RunResult r = run({"rules"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "policyctl: --url must not contain a password: give it with --password-file, "
            "VELA_PASSWORD or at the prompt\n");
  EXPECT_EQ(r.out, "");
}

TEST_F(PolicyctlTest, PasswordFromFileOrEnvironmentNeverAppears) {
  const std::string file = scratch.path() + "/password";
  writeFile(file, "FileS3cretPw\n");
  const std::string url = "http://admin@127.0.0.1:" + std::to_string(unusedLoopbackPort());
  struct Source {
    const char* what;
    std::vector<std::string> args;
    const char* secret;
  };
  const Source kSources[] = {
      {"password file", {"--url", url, "--password-file", file, "rules"}, "FileS3cretPw"},
      {"environment", {"--url", url, "rules"}, "EnvS3cretPw"},
  };
  env["VELA_PASSWORD"] = "EnvS3cretPw";
  for (const Source& s : kSources) {
    SCOPED_TRACE(s.what);
    const RunResult r = runProgram(POLICYCTL_PATH, s.args, env);
    EXPECT_EQ(r.status, 6) << r.err;
    EXPECT_EQ(r.out.find(s.secret), std::string::npos);
    EXPECT_EQ(r.err.find(s.secret), std::string::npos) << r.err;
  }
}

TEST_F(PolicyctlTest, UnreadablePasswordFileIsAUsageError) {
  const std::string missing = scratch.path() + "/no-such-file";
  const RunResult r =
      runProgram(POLICYCTL_PATH,
                 {"--url", "http://admin@127.0.0.1:1", "--password-file", missing, "rules"}, env);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "policyctl: cannot read password file " + missing + ": No such file or directory\n");
}

// A password file is used only when its owner alone may read it; otherwise
// policyctl refuses before any connection (the port here accepts nothing, so
// a file that is taken shows as connection error 6).
TEST_F(PolicyctlTest, PasswordFileOthersMayReadIsRefused) {
  const std::string url = "http://admin@127.0.0.1:" + std::to_string(unusedLoopbackPort());
  const std::string file = scratch.path() + "/password";
  struct Case {
    unsigned mode;
    int status;
    const char* message;
  };
  const Case kCases[] = {
      {0600, 6, nullptr},
      {0400, 6, nullptr},
      {0640, 2,
       "may be read by others (mode 0640); make it readable by its owner only (chmod 600)"},
      {0604, 2, "may be read by others (mode 0604)"},
      {0660, 2, "may be read by others (mode 0660)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.mode);
    writeFile(file, "FileS3cretPw\n", c.mode);
    const RunResult r =
        runProgram(POLICYCTL_PATH, {"--url", url, "--password-file", file, "rules"}, env);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.message) {
      EXPECT_EQ(r.err.rfind("policyctl: password file " + file + " ", 0), 0u) << r.err;
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_EQ(r.err.find("FileS3cretPw"), std::string::npos) << r.err;
  }
  const RunResult dir =
      runProgram(POLICYCTL_PATH, {"--url", url, "--password-file", scratch.path(), "rules"}, env);
  EXPECT_EQ(dir.status, 2);
  EXPECT_EQ(dir.err, "policyctl: password file " + scratch.path() + " is not a regular file\n");
}

TEST_F(PolicyctlTest, PromptOnTheTerminalDoesNotEchoThePassword) {
  const std::string address = "127.0.0.1:" + std::to_string(unusedLoopbackPort());
  const RunResult r = runOnTerminal(POLICYCTL_PATH, {"--url", "http://admin@" + address, "rules"},
                                    env, "TypedS3cret\n");
  EXPECT_EQ(r.status, 6) << r.out;
  EXPECT_NE(r.out.find("Password for admin at http://" + address + ": "), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("policyctl: connection failed: "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("TypedS3cret"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace policyctl_test
