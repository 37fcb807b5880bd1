/*
 * Runs policyctl inside a scratch directory and supplies the JSON that tests compare with its
 * output. The constructor sets up the environment, then use or useUrl chooses the repository
 * through repositoryArgs, which run puts before every command. repositoryUrl derives the URL from
 * the same arguments, so storedCounts reads the repository that the runs wrote. ok adds the
 * success checks to run, and createWebRule is built from ok calls.
 */
#include "PolicyctlFixture.h"

#include <sys/stat.h>

#include <cstdlib>

#include <vela/cim/CIMClient.h>

namespace policyctl_test {

std::string describe(Repository r) {
  return r == Repository::kDefaultFile ? "DefaultFile" : "SqliteUrl";
}

bool longRun() {
  const char* value = std::getenv("VELA_LONG");
  // The null test has to come first, since a std::string can't be made from a null pointer.
  return value && std::string(value) == "1";
}

PolicyctlTest::PolicyctlTest() {
  // Members are constructed before this body runs, so the scratch directory exists by now. The
  // data directory is not made here.
  mkdir(home().c_str(), 0700);
  env = {{"HOME", home()},
         {"XDG_DATA_HOME", dataHome()},
         {"PATH", "/usr/bin:/bin"},
         {"TMPDIR", scratch.path()}};
}

void PolicyctlTest::use(Repository r) {
  // For the default file nothing is set: repositoryArgs stays empty, and policyctl has to find its
  // file through XDG_DATA_HOME.
  if (r == Repository::kSqliteUrl) useUrl("sqlite:" + scratch.path() + "/r.db");
}

RunResult PolicyctlTest::run(const std::vector<std::string>& args) const {
  std::vector<std::string> all = repositoryArgs;
  all.insert(all.end(), args.begin(), args.end());
  return runProgram(POLICYCTL_PATH, all, env);
}

std::string PolicyctlTest::ok(const std::vector<std::string>& args) const {
  const RunResult r = run(args);
  std::string command;
  for (const std::string& a : args) command += " " + a;
  // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that returns a
  // value. After a failure the output is still returned and the test goes on.
  EXPECT_EQ(r.status, 0) << "policyctl" << command << "\n" << r.err;
  EXPECT_EQ(r.err, "") << "policyctl" << command;
  return r.out;
}

std::string PolicyctlTest::repositoryUrl() const {
  // Entry 1 is the URL after "--url", so repositoryArgs must be empty or have that form. A query
  // such as ?mof= stays in the result.
  return repositoryArgs.empty() ? "sqlite:" + defaultRepositoryFile() : repositoryArgs[1];
}

std::map<std::string, std::size_t> PolicyctlTest::storedCounts(const std::string& nameSpace) const {
  static const std::pair<const char*, const char*> kClasses[] = {
      {"Rule", "Vantrel_PraxetPolicyRule"},
      {"Condition", "Vantrel_PraxetPolicyCondition"},
      {"Action", "Vantrel_PraxetPolicyAction"},
      {"ConditionAssoc", "Vantrel_PraxetPolicyConditionInPolicyRule"},
      {"ActionAssoc", "Vantrel_PraxetPolicyActionInPolicyRule"},
      {"System", "Vantrel_UnitaryComputerSystem"}};
  cim::CIMClient client(repositoryUrl().c_str(), nameSpace.c_str());
  std::map<std::string, std::size_t> counts;
  for (const auto& [shortName, className] : kClasses) {
    // A class without instances still gets an entry, with count 0, so an expected map has to name
    // all six.
    counts[shortName] = client.enumInstanceNamesE(className).numberOfElements();
  }
  return counts;
}

// The arguments go in as they are, without JSON escaping, so a caller with a line end or a quote
// in a name must pass the escaped text.
std::string conditionJson(const std::string& name, const std::string& instance,
                          const std::string& variable, const std::string& op,
                          const std::string& value, int group) {
  return "{\"name\":\"" + name + "\",\"instance\":\"" + instance + "\",\"variable\":\"" + variable +
         "\",\"operator\":\"" + op + "\",\"value\":\"" + value +
         "\",\"group\":" + std::to_string(group) + "}";
}

std::string actionJson(const std::string& name, bool log, int order) {
  return "{\"name\":\"" + name + "\",\"log\":" + (log ? "true" : "false") +
         ",\"order\":" + std::to_string(order) + "}";
}

// The fixed fields repeat the options in createWebRule, so the two must change together. Empty
// lists give "[]".
std::string webRuleJson(const std::string& conditions, const std::string& actions) {
  return "{\"name\":\"webload\",\"group\":\"web\",\"description\":\"Web server under load\","
         "\"enabled\":1,\"conditionListType\":1,\"sequencedActions\":0,"
         "\"executionStrategy\":0,\"decisionStrategy\":0,\"conditions\":[" +
         conditions + "],\"actions\":[" + actions + "]}\n";
}

void PolicyctlTest::createWebRule() const {
  // The rule comes first because the members are added to it by its name, "webload", made from the
  // group "web" and "load".
  ok({"create", "web", "load", "--description", "Web server under load", "--enabled", "1",
      "--condition-list-type", "1"});
  ok({"add-condition", "webload", "cpu", "--instance", "web01", "--variable", "CpuLoad", "--op",
      ">", "--value", "90", "--group", "1"});
  ok({"add-action", "webload", "alert", "--order", "1"});
}

}  // namespace policyctl_test
