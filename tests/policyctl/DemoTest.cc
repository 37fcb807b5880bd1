// The demo, as a new user runs it first.

#include <gtest/gtest.h>

#include "PolicyctlFixture.h"

namespace policyctl_test {
namespace {

TEST_F(PolicyctlTest, DemoWithJsonOutputIsRefused) {
  const RunResult r = run({"demo", "--output", "json"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "policyctl: demo prints for people and has no JSON output\n");
}

}  // namespace
}  // namespace policyctl_test
