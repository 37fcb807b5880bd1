// The loads that do not grow with the namespace: the targeted load of one
// rule (PolicyRule::kTraverseAssociations) and the bulk load of every rule
// (LoadPolicyRules) give exactly what the default loader gives, on memory:,
// on sqlite: and over HTTP against a vela-cimserver process, for a store
// with many rules, duplicate member names, member references in every form,
// NULL properties and an association whose member is gone; their number of
// requests does not depend on the store; and against a server without the
// association operations the targeted load falls back, once.

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vela/cim/CIMClient.h>
#include <vela/cim/EmbeddedHandle.h>
#include <vela/cim/Exception.h>
#include <vela/policy/PolicyRule.h>
#include <vela/policy/PropertyReaders.h>
#include <vela/policy/RuleSet.h>

#include "ChildProcess.h"
#include "TemporaryDirectory.h"
#include "client/HttpHandle.h"
#include "PolicyStore.h"
#include "RecordingHandle.h"
#include "RuleBuilder.h"

namespace persistence_test {
namespace {

using namespace cim;

enum class Where { Memory, Sqlite, Server, ServerWithoutAssociations };

std::string whereName(const ::testing::TestParamInfo<Where>& info) {
  switch (info.param) {
    case Where::Memory:
      return "memory";
    case Where::Sqlite:
      return "sqlite";
    case Where::Server:
      return "server";
    case Where::ServerWithoutAssociations:
      return "serverWithoutAssociations";
  }
  return "";
}

// A policy store in one of the four places, reached through a recorder.
class Store {
 public:
  explicit Store(Where where) {
    std::shared_ptr<CIMClientHandle> inner;
    if (where == Where::Memory || where == Where::Sqlite) {
      m_repository.reset(new vela_test::PolicyRepository(
          vela_test::PolicyRepository::Reach::kInProcess,
          where == Where::Memory ? "memory:" : "sqlite:" + m_dir.file("store.db")));
      inner = m_repository->newHandle();
    } else {
      std::vector<std::string> args = {
          "--repository", "memory:",   "--mof",  vela_test::policySchemaPath(),
          "--bind",       "127.0.0.1", "--port", "0",
          "--namespace",  kNameSpace,  "--quiet"};
      if (where == Where::ServerWithoutAssociations) args.push_back("--no-association-operations");
      m_server.reset(new vela_test::ChildProcess(VELA_CIMSERVER_PATH, args));
      const int port = m_server->waitForListeningPort();
      if (port <= 0) throw std::runtime_error("no server: " + m_server->output());
      inner = cim::http::makeHttpHandle(String("http://127.0.0.1:" + std::to_string(port)),
                                        ClientOptions());
    }
    m_inner = inner;
    m_recorder = std::make_shared<vela_test::RecordingHandle>(inner);
    m_client.reset(new CIMClient(m_recorder, kNameSpace));
    vela_test::addComputerSystem(*m_client, kHost);
  }

  CIMClient& client() { return *m_client; }
  std::size_t requests() const { return m_recorder->callCount(); }
  // The operations sent since the last call, as "operation Class" lines.
  std::vector<std::string> takeOperations() {
    std::vector<std::string> out;
    for (const vela_test::RecordedCall& call : m_recorder->calls()) {
      out.push_back(call.operation + " " + shortClass(call.className));
    }
    m_recorder->clearCalls();
    return out;
  }

 private:
  vela_test::TemporaryDirectory m_dir;
  std::unique_ptr<vela_test::PolicyRepository> m_repository;
  std::unique_ptr<vela_test::ChildProcess> m_server;
  std::shared_ptr<CIMClientHandle> m_inner;
  std::shared_ptr<vela_test::RecordingHandle> m_recorder;
  std::unique_ptr<CIMClient> m_client;
};

// ---- The store every comparison runs on -------------------------------------

CIMObjectPath withoutNamespace(CIMObjectPath p) {
  p.setNameSpace(String());
  return p;
}

CIMObjectPath withHost(CIMObjectPath p, const char* host) {
  if (p.getNameSpace().empty()) p.setNameSpace(kNameSpace);
  p.setHost(host);
  return p;
}

CIMObjectPath linkCondition(CIMClient& client, const CIMObjectPath& rule,
                            const CIMObjectPath& condition, const CIMValue& groupNumber) {
  CIMInstance link("Vantrel_PraxetPolicyConditionInPolicyRule");
  link.setProperty("GroupComponent", CIMValue(rule));
  link.setProperty("PartComponent", CIMValue(condition));
  link.setProperty("GroupNumber", groupNumber);
  link.setProperty("ConditionNegated", CIMValue(true));
  return client.createInstance(link);
}

CIMObjectPath createCondition(CIMClient& client, const char* rule, const char* name,
                              const CIMValue& targetValue) {
  CIMInstance c("Vantrel_PraxetPolicyCondition");
  c.setProperty("SystemCreationClassName", CIMValue("Vantrel_UnitaryComputerSystem"));
  c.setProperty("SystemName", CIMValue(kHost));
  c.setProperty("PolicyRuleCreationClassName", CIMValue("Vantrel_PraxetPolicyRule"));
  c.setProperty("PolicyRuleName", CIMValue(rule));
  c.setProperty("CreationClassName", CIMValue("Vantrel_PraxetPolicyCondition"));
  c.setProperty("PolicyConditionName", CIMValue(name));
  c.setProperty("TargetInstance", CIMValue(CIMNULL));
  c.setProperty("TargetValue", targetValue);
  return client.createInstance(c);
}

// Rules "web-r0".."web-r<count-1>" of 2 conditions and 2 actions, as the
// library commits them; "web-dup" linked to a second condition named "a"
// (of another rule); "web-forms" whose conditions' references are stored as
// INSTANCENAME, LOCALINSTANCEPATH and INSTANCEPATH with a host, and whose
// condition and association have NULL properties; and an empty rule.
std::vector<CIMObjectPath> fillStore(CIMClient& client, int count) {
  std::vector<CIMObjectPath> rules;
  for (int i = 0; i < count; ++i) {
    const std::string name = "r" + std::to_string(i);
    rules.push_back(storeRule(client, "web-", name.c_str(), {"a", "b"}, {"x", "y"}));
  }
  const CIMObjectPath dup = storeRule(client, "web-", "dup", {"a"}, {"x"});
  PolicyRule first("web-", rules[0], &client);
  linkCondition(client, dup, first.m_conditions.at("a")->m_conditionPath, CIMValue(UInt16(9)));
  rules.push_back(dup);

  const CIMObjectPath forms = storeRule(client, "web-", "forms", {}, {"x"});
  linkCondition(client, forms,
                withoutNamespace(createCondition(client, "web-forms", "bare", CIMValue("1"))),
                CIMValue(UInt16(1)));
  linkCondition(client, forms, createCondition(client, "web-forms", "local", CIMValue(CIMNULL)),
                CIMValue(CIMNULL));
  linkCondition(
      client, forms,
      withHost(createCondition(client, "web-forms", "hosted", CIMValue("3")), "otherhost.example"),
      CIMValue(UInt16(3)));
  rules.push_back(forms);
  rules.push_back(storeRule(client, "web-", "empty", {}, {}));
  return rules;
}

String storedGroup(CIMClient& client, const CIMObjectPath& rule) {
  return getCIMStringValue(client.getInstance(rule), "GroupName");
}

class EfficientLoadingTest : public ::testing::TestWithParam<Where> {
 protected:
  bool servesAssociations() const { return GetParam() != Where::ServerWithoutAssociations; }
};

TEST_P(EfficientLoadingTest, TargetedAndBulkLoadsGiveWhatTheDefaultLoaderGives) {
  Store store(GetParam());
  const std::vector<CIMObjectPath> paths = fillStore(store.client(), 6);
  std::map<std::string, std::string> byDefault;
  for (const CIMObjectPath& path : paths) {
    const String group = storedGroup(store.client(), path);
    PolicyRule expected(group, path, &store.client());
    byDefault[path.toString().toStdString()] = ruleState(expected);
    PolicyRule targeted(group, path, &store.client(), PolicyRule::kTraverseAssociations);
    EXPECT_EQ(ruleState(expected), ruleState(targeted));
    EXPECT_EQ(servesAssociations() ? PolicyRule::kTraverseAssociations
                                   : PolicyRule::kEnumerateAssociations,
              targeted.m_memberLoading);
  }
  // The rules with the odd stores load what was meant, not only alike.
  PolicyRule forms("web-", paths[paths.size() - 2], &store.client());
  EXPECT_EQ(3u, forms.m_conditions.size());
  PolicyRule dup("web-", paths[paths.size() - 3], &store.client());
  EXPECT_EQ(1u, dup.m_conditions.size());

  const PolicyRuleList all = LoadPolicyRules(&store.client());
  ASSERT_EQ(paths.size(), all.size());
  for (const auto& rule : all) {
    const auto expected = byDefault.find(rule->m_rulePath.toString().toStdString());
    ASSERT_NE(expected, byDefault.end()) << rule->m_rulePath.toString();
    EXPECT_EQ(expected->second, ruleState(*rule));
    EXPECT_EQ(PolicyRule::kEnumerateAssociations, rule->m_memberLoading);
  }
}

// Refresh, EnumCondition and EnumAction of a rule that keeps the targeted
// load, and the reload that ends a commit, load as the default does.
TEST_P(EfficientLoadingTest, ARuleKeepsTheTargetedLoadThroughCommitsAndRefreshes) {
  Store store(GetParam());
  const std::vector<CIMObjectPath> paths = fillStore(store.client(), 2);
  PolicyRule rule("web-", paths[0], &store.client(), PolicyRule::kTraverseAssociations);
  ASSERT_TRUE(rule.ModifyConditionTargetValue("a", "42"));
  ASSERT_TRUE(rule.AddAction("z", Bool(false), 3));
  store.takeOperations();
  ASSERT_TRUE(rule.CommitRuleObject(&store.client()));
  // The reload at the end of the commit is the targeted one; without the
  // association operations the rule fell back when it was loaded, and
  // sends none of them again.
  const std::vector<std::string> sent = store.takeOperations();
  const bool listedAssociations =
      std::find(sent.begin(), sent.end(), "enumInstanceNames ConditionAssoc") != sent.end();
  const bool traversed = std::find(sent.begin(), sent.end(), "references Rule") != sent.end();
  if (servesAssociations()) {
    ASSERT_GE(sent.size(), 5u);
    EXPECT_EQ((std::vector<std::string>{"getInstance Rule", "references Rule", "associators Rule",
                                        "references Rule", "associators Rule"}),
              std::vector<std::string>(sent.end() - 5, sent.end()));
    EXPECT_FALSE(listedAssociations);
  } else {
    EXPECT_FALSE(traversed);
    EXPECT_TRUE(listedAssociations);
  }
  PolicyRule expected("web-", paths[0], &store.client());
  EXPECT_EQ(ruleState(expected), ruleState(rule));
  EXPECT_EQ(String("42"), rule.m_conditions.at("a")->m_targetValue);
  rule.Refresh(&store.client());
  EXPECT_EQ(ruleState(expected), ruleState(rule));
  ASSERT_TRUE(rule.EnumAction(&store.client()));
  EXPECT_EQ(ruleState(expected), ruleState(rule));
}

// What the default loader does with an association whose member is gone
// (the member's fetch fails), the other loads do too.
TEST_P(EfficientLoadingTest, AnAssociationToAGoneMemberFailsEveryLoadAlike) {
  Store store(GetParam());
  const CIMObjectPath path = storeRule(store.client(), "web-", "gone", {"a", "b"}, {"x"});
  PolicyRule loaded("web-", path, &store.client());
  store.client().deleteInstance(loaded.m_conditions.at("b")->m_conditionPath);
  auto failure = [](const std::function<void()>& load) {
    try {
      load();
    } catch (const CIMException& e) {
      return std::to_string(e.getErrNo()) + " " + e.getMessage().toStdString();
    }
    return std::string("no failure");
  };
  const std::string expected = failure([&] { PolicyRule("web-", path, &store.client()); });
  EXPECT_EQ(std::to_string(CIM_ERR_NOT_FOUND), expected.substr(0, expected.find(' ')));
  EXPECT_EQ(expected, failure([&] {
              PolicyRule("web-", path, &store.client(), PolicyRule::kTraverseAssociations);
            }));
  EXPECT_EQ(expected, failure([&] { LoadPolicyRules(&store.client()); }));
}

// The requests of a targeted load of one rule, and of the bulk load, stay
// the same when the store grows; the default loader's grow.
TEST_P(EfficientLoadingTest, RequestsDoNotGrowWithTheStore) {
  Store store(GetParam());
  const std::vector<CIMObjectPath> paths = fillStore(store.client(), 2);
  auto requestsOf = [&](const std::function<void()>& load) {
    const std::size_t before = store.requests();
    load();
    return store.requests() - before;
  };
  auto targeted = [&] {
    PolicyRule rule("web-", paths[0], &store.client(), PolicyRule::kTraverseAssociations);
  };
  auto byDefault = [&] { PolicyRule rule("web-", paths[0], &store.client()); };
  auto bulk = [&] { LoadPolicyRules(&store.client()); };
  const std::size_t small[] = {requestsOf(targeted), requestsOf(byDefault), requestsOf(bulk)};
  for (int i = 0; i < 4; ++i) {
    storeRule(store.client(), "web-", ("more" + std::to_string(i)).c_str(), {"a", "b"}, {"x"});
  }
  const std::size_t large[] = {requestsOf(targeted), requestsOf(byDefault), requestsOf(bulk)};
  EXPECT_EQ(5u, small[2]);
  EXPECT_EQ(small[2], large[2]);
  EXPECT_GT(large[1], small[1]);
  if (servesAssociations()) {
    EXPECT_EQ(5u, small[0]);
    EXPECT_EQ(small[0], large[0]);
  } else {
    // The fallback: one refused request, then the default loader.
    EXPECT_EQ(small[1] + 1, small[0]);
    EXPECT_EQ(large[1] + 1, large[0]);
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, EfficientLoadingTest,
                         ::testing::Values(Where::Memory, Where::Sqlite, Where::Server,
                                           Where::ServerWithoutAssociations),
                         whereName);

}  // namespace
}  // namespace persistence_test
