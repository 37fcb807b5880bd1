/*
 * Holds a table of command lines whose text policyctl has to turn down, and a driver that passes
 * each row to a runner supplied by the caller and compares exit status, standard error and
 * standard output. Because the runner comes from outside, the calling suite decides which
 * repository and environment the rows meet, while the expected messages stay the same for all of
 * them.
 */
#include "RefusedInput.h"

#include <gtest/gtest.h>

namespace policyctl_test {
namespace {

struct RefusedCase {
  const char* what;
  std::vector<std::string> args;
  const char* err;
};

// Byte numbers in the messages count from 1: in "lo\xFF" followed by "ad" two good bytes come
// first, so the bad one is byte 3. Those literals are split because a hex escape swallows every
// hex digit after it, and both a and d are hex digits. For "caf\xC3" the byte reported is the lead
// byte 4, whose continuation is absent.
const std::vector<RefusedCase>& refusedCases() {
  static const std::vector<RefusedCase> kCases = {
      {"an empty rule name", {"create", "web", ""}, "policyctl: bad rule name: it is empty\n"},
      {"an empty real name",
       {"create", "web", "", "--real-name"},
       "policyctl: bad rule name: it is empty\n"},
      {"a rule name that is not UTF-8",
       {"create", "web",
        "lo\xFF"
        "ad"},
       "policyctl: bad rule name: it is not UTF-8 (byte 3)\n"},
      {"a rule name with a control character",
       {"create", "web",
        "lo\x01"
        "ad"},
       "policyctl: bad rule name: it holds the control character U+0001 (byte 3)\n"},
      {"a group with a line end",
       {"create", "w\neb", "x"},
       "policyctl: bad group: it holds the control character U+000A (byte 2)\n"},
      {"a description with a bell",
       {"create", "web", "peak", "--description", "ring\a"},
       "policyctl: bad description: it holds the control character U+0007 (byte 5)\n"},
      {"a description cut inside a character",
       {"set", "webload", "--description", "caf\xC3"},
       "policyctl: bad description: it is not UTF-8 (byte 4)\n"},
      {"a rename to an empty name",
       {"rename", "webload", ""},
       "policyctl: bad rule name: it is empty\n"},
      {"a rename to a name with a tab",
       {"rename", "webload", "web\tpeak"},
       "policyctl: bad rule name: it holds the control character U+0009 (byte 4)\n"},
      {"an empty condition name",
       {"add-condition", "webload", "", "--instance", "i", "--variable", "v", "--op", "<",
        "--value", "1"},
       "policyctl: bad condition name: it is empty\n"},
      {"a value that is not UTF-8",
       {"add-condition", "webload", "mem", "--instance", "i", "--variable", "v", "--op", "<",
        "--value", "9\xC0\xAF"},
       "policyctl: bad value: it is not UTF-8 (byte 2)\n"},
      {"an instance with an escape",
       {"modify-condition", "webload", "cpu", "--instance", "\x1B[1m"},
       "policyctl: bad instance: it holds the control character U+001B (byte 1)\n"},
      {"a variable with a delete character",
       {"modify-condition", "webload", "cpu", "--variable", "Cpu\x7F"},
       "policyctl: bad variable: it holds the control character U+007F (byte 4)\n"},
      {"an empty action name",
       {"add-action", "webload", ""},
       "policyctl: bad action name: it is empty\n"},
      {"an action name with a line end",
       {"add-action", "webload", "line1\nline2"},
       "policyctl: bad action name: it holds the control character U+000A (byte 6)\n"},
  };
  return kCases;
}

}  // namespace

void expectEachInputRefused(const std::function<RunResult(const std::vector<std::string>&)>& run) {
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the trace says
  // which row failed.
  for (const RefusedCase& c : refusedCases()) {
    SCOPED_TRACE(c.what);
    const RunResult r = run(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace policyctl_test
