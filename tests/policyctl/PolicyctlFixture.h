#ifndef VELA_TESTS_POLICYCTL_POLICYCTLFIXTURE_H
#define VELA_TESTS_POLICYCTL_POLICYCTLFIXTURE_H

// A user's world for policyctl: a fresh scratch directory as HOME and
// XDG_DATA_HOME, nothing else inherited, and the built binary.

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PolicyctlSupport.h"

namespace policyctl_test {

// The two ways a user points policyctl at an embedded repository.
enum class Repository { kDefaultFile, kSqliteUrl };
std::string describe(Repository r);
inline void PrintTo(Repository r, std::ostream* os) { *os << describe(r); }

// True under VELA_LONG=1: long tests run in full instead of a slice.
bool longRun();

class PolicyctlTest : public ::testing::Test {
 protected:
  PolicyctlTest();

  // policyctl with `repositoryArgs` and then `args`.
  RunResult run(const std::vector<std::string>& args) const;
  // As run(), expecting success and no diagnostics; returns standard output.
  std::string ok(const std::vector<std::string>& args) const;

  // Points every later run at `url` (--url) instead of the default file.
  void useUrl(const std::string& url) { repositoryArgs = {"--url", url}; }
  void use(Repository r);

  std::string dataHome() const { return scratch.path() + "/data"; }
  std::string home() const { return scratch.path() + "/home"; }
  std::string defaultRepositoryFile() const { return dataHome() + "/vela-policy/repository.db"; }
  // The sqlite: URL of the repository the runs use.
  std::string repositoryUrl() const;

  // How many instances of each policy class the repository holds, read
  // straight from the file: "Rule", "Condition", "Action",
  // "ConditionAssoc", "ActionAssoc", "System".
  std::map<std::string, std::size_t> storedCounts(
      const std::string& nameSpace = "root/cimv2") const;

  // Creates rule "webload" (group "web") with condition "cpu" (web01 CpuLoad
  // > 90, group 1) and action "alert" (logged, order 1).
  void createWebRule() const;

  TemporaryDirectory scratch;
  Environment env;
  std::vector<std::string> repositoryArgs;
};

// The JSON that show prints for a condition, an action, and rule "webload"
// as createWebRule makes it with the given member lists (each the text
// between the brackets), with its line end.
std::string conditionJson(const std::string& name, const std::string& instance,
                          const std::string& variable, const std::string& op,
                          const std::string& value, int group);
std::string actionJson(const std::string& name, bool log, int order);
std::string webRuleJson(const std::string& conditions, const std::string& actions);

class RepositoryTest : public PolicyctlTest, public ::testing::WithParamInterface<Repository> {
 protected:
  RepositoryTest() { use(GetParam()); }
};

}  // namespace policyctl_test

#endif
