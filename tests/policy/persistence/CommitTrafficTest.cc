// The exact server operations of each kind of commit: which calls, in which
// order, with which flags and which properties.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <vela/cim/Exception.h>
#include <vela/policy/PolicyRule.h>

#include "PolicyStore.h"
#include "RuleBuilder.h"

using namespace cim;
using persistence_test::PolicyStore;
using persistence_test::propertyNames;
using persistence_test::storeRule;
using vela_test::RecordedCall;
using Lines = std::vector<std::string>;

namespace {

// The reload of a rule whose associations are listed in enumeration order:
// `conditions` and `actions` say for each association whether it belongs to
// the rule (its member is then fetched too).
Lines reloadTraffic(const std::vector<bool>& conditions, const std::vector<bool>& actions) {
  // The rule instance comes first, then the association names, then one get per listed
  // association. With conditions {false, true} the lines after "names ConditionAssoc" are get
  // ConditionAssoc, get ConditionAssoc, get Condition: an association of another rule costs a get
  // but no member fetch.
  Lines lines = {"get Rule", "names ConditionAssoc"};
  for (bool mine : conditions) {
    lines.push_back("get ConditionAssoc");
    if (mine) lines.push_back("get Condition");
  }
  // The action names are asked for after the last condition fetch, and also when either list is
  // empty, so reloadTraffic({}, {}) still yields three lines: get Rule, names ConditionAssoc,
  // names ActionAssoc.
  lines.push_back("names ActionAssoc");
  for (bool mine : actions) {
    lines.push_back("get ActionAssoc");
    if (mine) lines.push_back("get Action");
  }
  return lines;
}

// Taking `a` by value lets callers pass a braced list and lets the function extend its own copy,
// so neither argument of the caller changes.
Lines concat(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Every read and write of the library uses the fixed arguments: whole
// instances without qualifiers or class origin on reads, qualifiers included
// on modifies, no property lists, deep enumeration of computer systems.
void expectFixedArguments(const std::vector<RecordedCall>& calls) {
  // The checks are EXPECTs, so one wrong call does not hide the next, and the trace names the call
  // each failure belongs to. Creates, deletes and name listings match no branch below and get just
  // the namespace and property list checks.
  for (const RecordedCall& call : calls) {
    SCOPED_TRACE(call.describe());
    EXPECT_EQ(call.nameSpace, persistence_test::kNameSpace);
    EXPECT_FALSE(call.hasPropertyList);
    if (call.operation == "getInstance") {
      EXPECT_EQ(call.localOnly, 0);
      EXPECT_EQ(call.includeQualifiers, 0);
      EXPECT_EQ(call.includeClassOrigin, 0);
    } else if (call.operation == "modifyInstance") {
      EXPECT_EQ(call.includeQualifiers, 1);
    } else if (call.operation == "enumInstances") {
      EXPECT_EQ(call.deep, 1);
      EXPECT_EQ(call.localOnly, 0);
      EXPECT_EQ(call.includeQualifiers, 0);
      EXPECT_EQ(call.includeClassOrigin, 0);
    }
  }
}

const RecordedCall& nthCall(PolicyStore& store, const std::string& operation,
                            const std::string& shortClassName, int n = 0) {
  // `n` is zero-based and counts matches, not calls. The `n-- == 0` test stands last so that
  // short-circuiting decrements it just for a call whose operation and class both fit: with n = 1
  // the first match compares 1 and leaves 0, and the second match is returned.
  for (const RecordedCall& call : store.recorder().calls()) {
    // For gets and deletes the class is taken from the path when there is one. Other operations
    // use the recorded class name, including modifyInstance, which has a path as well.
    String cls = call.path && !call.path.isEmpty() &&
                         (operation == "getInstance" || operation == "deleteInstance")
                     ? call.path.getClassName()
                     : call.className;
    if (call.operation == operation && persistence_test::shortClass(cls) == shortClassName &&
        n-- == 0) {
      // This hands out a reference to the recorded call, so use it while the recorder still keeps
      // that call, before the next clearCalls().
      return call;
    }
  }
  // A reference has no null to return. The exception ends the test with a message naming the
  // absent call, instead of letting later property checks fail for an unclear reason.
  throw std::runtime_error("no such call: " + operation + " " + shortClassName);
}

}  // namespace

// Each TEST_P below runs once per backend, and the parameter reaches it through GetParam(). Every
// test builds its own PolicyStore from it, so the tests share no repository through the fixture.
class CommitTrafficTest : public ::testing::TestWithParam<persistence_test::Backend> {};
VELA_ON_EVERY_BACKEND(CommitTrafficTest);

// A rule that exists just in memory is created together with its members by one commit, and the
// instances sent are then checked property by property.
TEST_P(CommitTrafficTest, NewRuleWithConditionsAndActions) {
  PolicyStore store(GetParam());
  PolicyRule rule("web");
  rule.SetName("load", false);
  rule.SetComments("busy web servers");
  // The five numeric settings get the distinct values 1 to 5, so a value written to a neighbouring
  // property shows up in the checks below. Keep them distinct when adding a setting.
  rule.SetConditionListType(1);
  rule.SetSequencedActions(2);
  rule.SetEnabled(3);
  rule.SetExecutionStrategy(4);
  rule.SetPolicyDecisionStrategy(5);
  // "mem" is added before "cpu" on purpose: the expected traffic creates cpu first, which shows
  // that members are committed in name order and not in the order they were added.
  rule.AddCondition("mem", "inst", "free", "10", 0);
  rule.AddCondition("cpu", "inst", "load", "90", 2, 7, Bool(true));
  rule.AddAction("notify", Bool(false), 3);

  ASSERT_TRUE(rule.CommitRuleObject(&store.client()));

  // A system enumeration precedes the create of the rule and of each member, but not the create of
  // an association. Each association directly follows its member, whose path it has to carry as
  // PartComponent.
  EXPECT_EQ(store.traffic(),
            concat({"enum System", "create Rule", "enum System", "create Condition",
                    "create ConditionAssoc",                                     // cpu
                    "enum System", "create Condition", "create ConditionAssoc",  // mem
                    "enum System", "create Action", "create ActionAssoc"},
                   reloadTraffic({true, true}, {true})));
  expectFixedArguments(store.recorder().calls());

  const CIMInstance& ruleSent = nthCall(store, "createInstance", "Rule").instance;
  EXPECT_EQ(propertyNames(ruleSent),
            (Lines{"CreationClassName", "SystemCreationClassName", "SystemName", "PolicyRuleName",
                   "Description", "GroupName", "ConditionListType", "SequencedActions", "Enabled",
                   "ExecutionStrategy", "PolicyDecisionStragety"}));
  EXPECT_EQ(ruleSent.getPropertyValue("CreationClassName"), CIMValue("Vantrel_PraxetPolicyRule"));
  EXPECT_EQ(ruleSent.getPropertyValue("SystemCreationClassName"),
            CIMValue("Vantrel_UnitaryComputerSystem"));
  EXPECT_EQ(ruleSent.getPropertyValue("SystemName"), CIMValue(persistence_test::kHost));
  // The stored name is the group followed by the rule name, "web" + "load", while GroupName keeps
  // the group alone.
  EXPECT_EQ(ruleSent.getPropertyValue("PolicyRuleName"), CIMValue("webload"));
  EXPECT_EQ(ruleSent.getPropertyValue("GroupName"), CIMValue("web"));
  EXPECT_EQ(ruleSent.getPropertyValue("ConditionListType"), CIMValue(UInt16(1)));
  EXPECT_EQ(ruleSent.getPropertyValue("SequencedActions"), CIMValue(UInt16(2)));
  EXPECT_EQ(ruleSent.getPropertyValue("Enabled"), CIMValue(UInt16(3)));
  EXPECT_EQ(ruleSent.getPropertyValue("ExecutionStrategy"), CIMValue(UInt16(4)));
  EXPECT_EQ(ruleSent.getPropertyValue("PolicyDecisionStragety"), CIMValue(UInt16(5)));

  // Index 0 is cpu, because it is created ahead of mem.
  const CIMInstance& cpu = nthCall(store, "createInstance", "Condition", 0).instance;
  // Of the numbers given for cpu, the type 2 belongs to the condition instance. The group number 7
  // and the negation are absent here, since they are properties of the association checked next.
  EXPECT_EQ(propertyNames(cpu),
            (Lines{"SystemCreationClassName", "SystemName", "PolicyRuleCreationClassName",
                   "PolicyRuleName", "CreationClassName", "PolicyConditionName", "TargetInstance",
                   "TargetVariable", "TargetValue", "ConditionType"}));
  EXPECT_EQ(cpu.getPropertyValue("PolicyConditionName"), CIMValue("cpu"));
  EXPECT_EQ(cpu.getPropertyValue("PolicyRuleName"), CIMValue("webload"));
  EXPECT_EQ(cpu.getPropertyValue("ConditionType"), CIMValue(UInt16(2)));

  const CIMInstance& cpuLink = nthCall(store, "createInstance", "ConditionAssoc", 0).instance;
  EXPECT_EQ(propertyNames(cpuLink),
            (Lines{"GroupComponent", "PartComponent", "GroupNumber", "ConditionNegated"}));
  // The rule had no path before the commit, so this compares the reference that was sent with the
  // path the commit left in the rule.
  EXPECT_EQ(cpuLink.getPropertyValue("GroupComponent"), CIMValue(rule.m_rulePath));
  EXPECT_EQ(cpuLink.getPropertyValue("PartComponent")
                .toCIMObjectPath()
                .getKeyValue("PolicyConditionName"),
            CIMValue("cpu"));
  EXPECT_EQ(cpuLink.getPropertyValue("GroupNumber"), CIMValue(UInt16(7)));
  EXPECT_EQ(cpuLink.getPropertyValue("ConditionNegated"), CIMValue(true));

  const CIMInstance& action = nthCall(store, "createInstance", "Action").instance;
  // The order 3 is missing from this list for the same reason as a condition's group number: it is
  // stored on the association, and the action itself carries the logging flag.
  EXPECT_EQ(propertyNames(action),
            (Lines{"SystemCreationClassName", "SystemName", "PolicyRuleCreationClassName",
                   "PolicyRuleName", "CreationClassName", "PolicyActionName", "DoActionLogging"}));
  EXPECT_EQ(action.getPropertyValue("DoActionLogging"), CIMValue(false));
  const CIMInstance& actionLink = nthCall(store, "createInstance", "ActionAssoc").instance;
  EXPECT_EQ(propertyNames(actionLink), (Lines{"GroupComponent", "PartComponent", "ActionOrder"}));
  EXPECT_EQ(actionLink.getPropertyValue("ActionOrder"), CIMValue(UInt16(3)));
  // Both associations name the rule by the same reference.
  EXPECT_EQ(actionLink.getPropertyValue("GroupComponent"),
            cpuLink.getPropertyValue("GroupComponent"));

  // These flags decide what a following commit does. With the rule stored and no create pending,
  // further edits become modifies instead of a second create.
  EXPECT_TRUE(rule.m_isStored);
  EXPECT_FALSE(rule.m_needsCreate);
  // The size is asserted first because the at() calls below throw on a missing key.
  ASSERT_EQ(rule.m_conditions.size(), 2u);
  EXPECT_TRUE(rule.m_conditions.at("cpu")->m_isStored);
  EXPECT_EQ(rule.m_conditions.at("cpu")->m_groupNumber, 7);
}

TEST_P(CommitTrafficTest, LoadAddAConditionCommit) {
  PolicyStore store(GetParam());
  // The setup goes through direct(), which leaves no trace in the recorded traffic. What is
  // checked next is therefore the load done by the constructor and nothing else.
  CIMObjectPath path = storeRule(store.direct(), "web", "load", {"cpu"}, {"notify"});

  PolicyRule rule("web", path, &store.client());
  EXPECT_EQ(store.traffic(), reloadTraffic({true}, {true}));
  // Dropping the load from the record lets the next comparison cover the commit alone.
  store.recorder().clearCalls();

  ASSERT_TRUE(rule.AddCondition("disk", "inst", "used", "80", 2, 1, Bool(false)));
  ASSERT_TRUE(rule.CommitRuleObject(&store.client()));
  // No "get Rule" and "modify Rule" pair appears, because adding a member does not mark the rule's
  // own settings as changed. The untouched cpu and notify send nothing until the reload reads them
  // again.
  EXPECT_EQ(store.traffic(), concat({"enum System", "create Condition", "create ConditionAssoc"},
                                    reloadTraffic({true, true}, {true})));
  expectFixedArguments(store.recorder().calls());
  EXPECT_EQ(rule.m_conditions.size(), 2u);
  EXPECT_FALSE(rule.m_conditions.at("disk")->m_isNew);
}

TEST_P(CommitTrafficTest, StoredRuleWithSettingsAndMemberEdits) {
  PolicyStore store(GetParam());
  // Every member gets a different kind of edit, and the names run in the order in which the commit
  // visits them, so each line of the expected traffic can be traced to one edit.
  CIMObjectPath path = storeRule(store.direct(), "web", "load", {"a", "b", "c"}, {"x", "y", "z"});
  PolicyRule rule("web", path, &store.client());
  store.recorder().clearCalls();

  // Two setters are called, yet the expected traffic has a single get and modify of the rule: the
  // settings are gathered and written together.
  rule.SetEnabled(9);
  rule.SetComments("changed");
  ASSERT_TRUE(rule.ModifyConditionTargetValue("a", "95"));  // the condition instance
  ASSERT_TRUE(rule.ModifyConditionGroupNumber("b", 4));     // its association
  ASSERT_TRUE(rule.DeleteCondition("c"));
  ASSERT_TRUE(rule.AddCondition("d", "inst-d", "var", "2", 0));
  ASSERT_TRUE(rule.ModifyAction("x", Bool(false)));             // the action instance
  // The cast to short picks the overload that sets the order, where the call above sets the
  // logging flag through Bool. The -1 also tests the conversion to an unsigned 16-bit property:
  // 65536 - 1 = 65535.
  ASSERT_TRUE(rule.ModifyAction("y", static_cast<short>(-1)));  // its association
  ASSERT_TRUE(rule.DeleteAction("z"));

  ASSERT_TRUE(rule.CommitRuleObject(&store.client()));
  // A modify is preceded by a get of the same object, a new member is created before its
  // association, and a removed member loses its association first. The reload then sees conditions
  // a, b and d and actions x and y, hence three and two entries.
  EXPECT_EQ(store.traffic(),
            concat({"get Rule", "modify Rule", "get Condition", "modify Condition",  // a
                    "get ConditionAssoc", "modify ConditionAssoc",                   // b
                    "delete ConditionAssoc", "delete Condition",                     // c
                    "enum System", "create Condition", "create ConditionAssoc",      // d
                    "get Action", "modify Action",                                   // x
                    "get ActionAssoc", "modify ActionAssoc",                         // y
                    "delete ActionAssoc", "delete Action"},                          // z
                   reloadTraffic({true, true, true}, {true, true})));
  expectFixedArguments(store.recorder().calls());

  // The modify sends the fetched instance back with the settings rewritten
  // and the identity untouched.
  const CIMInstance& ruleSent = nthCall(store, "modifyInstance", "Rule").instance;
  EXPECT_EQ(ruleSent.getPropertyValue("Enabled"), CIMValue(UInt16(9)));
  EXPECT_EQ(ruleSent.getPropertyValue("Description"), CIMValue("changed"));
  EXPECT_EQ(ruleSent.getPropertyValue("GroupName"), CIMValue("web"));
  EXPECT_EQ(ruleSent.getPropertyValue("PolicyRuleName"), CIMValue("webload"));
  EXPECT_EQ(nthCall(store, "modifyInstance", "Rule").path, path);

  const CIMInstance& a = nthCall(store, "modifyInstance", "Condition").instance;
  EXPECT_EQ(a.getPropertyValue("TargetValue"), CIMValue("95"));
  EXPECT_EQ(a.getPropertyValue("PolicyConditionName"), CIMValue("a"));

  const CIMInstance& bLink = nthCall(store, "modifyInstance", "ConditionAssoc").instance;
  EXPECT_EQ(bLink.getPropertyValue("GroupNumber"), CIMValue(UInt16(4)));
  // Just the group number of b was edited. The reference to the rule and the negation must come
  // back unchanged, which would fail if the modify were built from an empty instance.
  EXPECT_EQ(bLink.getPropertyValue("GroupComponent"), CIMValue(path));
  EXPECT_EQ(bLink.getPropertyValue("ConditionNegated"), CIMValue(false));

  const CIMInstance& yLink = nthCall(store, "modifyInstance", "ActionAssoc").instance;
  EXPECT_EQ(yLink.getPropertyValue("ActionOrder"), CIMValue(UInt16(65535)));

  // The reload shows what the server now holds.
  EXPECT_EQ(rule.m_enabled, 9);
  EXPECT_EQ(rule.m_conditions.count("c"), 0u);
  EXPECT_EQ(rule.m_actions.count("z"), 0u);
  EXPECT_EQ(rule.m_conditions.at("a")->m_targetValue, "95");
  EXPECT_EQ(rule.m_conditions.at("b")->m_groupNumber, 4);
  EXPECT_FALSE(rule.m_actions.at("x")->m_doLog);
  // The member now holds 65535 and not the staged -1, because the reload replaced it with the
  // value read from the server.
  EXPECT_EQ(rule.m_actions.at("y")->m_actionOrder, 65535);
}

TEST_P(CommitTrafficTest, RenameWithTheMarkReplacesTheRuleAndItsMembers) {
  PolicyStore store(GetParam());
  CIMObjectPath oldPath = storeRule(store.direct(), "web", "load", {"a", "b"}, {"x"});
  PolicyRule rule("web", oldPath, &store.client());
  store.recorder().clearCalls();

  // b is marked deleted before the rename, so it must not be created under the new name, yet its
  // old instance still has to go. That is why the traffic has one "create Condition" but two
  // "delete Condition".
  ASSERT_TRUE(rule.DeleteCondition("b"));
  // The mark stages a delete and a create together; the commit has to carry out both.
  rule.SetName("peak", true);
  EXPECT_TRUE(rule.m_needsDelete);
  EXPECT_TRUE(rule.m_needsCreate);
  ASSERT_TRUE(rule.CommitRuleObject(&store.client()));

  // Among the deletes the associations go first, then the members, then the rule, so at no point
  // does a remaining association of the old rule point to an object already removed.
  EXPECT_EQ(store.traffic(),
            concat({"enum System", "create Rule",  // the new instance and its members first
                    "enum System", "create Condition", "create ConditionAssoc", "enum System",
                    "create Action", "create ActionAssoc",
                    // then the old instance's objects, found on the server
                    "names ConditionAssoc", "names Condition", "names ActionAssoc", "names Action",
                    "delete ConditionAssoc", "delete ConditionAssoc",  // a, and b marked deleted
                    "delete ActionAssoc", "delete Condition", "delete Condition", "delete Action",
                    "delete Rule"},
                   reloadTraffic({true}, {true})));
  // By the time of this delete the new instance exists under another path, so the commit must keep
  // the old path until the old objects are gone.
  EXPECT_EQ(nthCall(store, "deleteInstance", "Rule").path, oldPath);
  EXPECT_EQ(rule.m_name, "webpeak");
  EXPECT_FALSE(rule.m_rulePath.equals(oldPath));
  EXPECT_EQ(rule.m_conditions.size(), 1u);
  EXPECT_EQ(rule.m_actions.size(), 1u);

  // Nothing on the server refers to the old rule instance any more.
  for (const std::string& line : store.contents()) {
    // The old rule name is also a property of its conditions and actions, and part of the path
    // that associations refer to, so one search for "webload" covers the leftovers of every kind.
    EXPECT_EQ(line.find("webload"), std::string::npos) << line;
  }
  // And the rule can be renamed back.
  rule.SetName("load", true);
  ASSERT_TRUE(rule.CommitRuleObject(&store.client()));
  // Going back to the old name yields the same keys, and so a path equal to the first one. This
  // also needs the first rename to have removed the old instance completely.
  EXPECT_TRUE(rule.m_rulePath.equals(oldPath));
  EXPECT_EQ(rule.m_conditions.size(), 1u);
}

TEST_P(CommitTrafficTest, DeleteRemovesTheRuleAndEverythingOfIt) {
  PolicyStore store(GetParam());
  // The snapshot is taken before the rule is stored, so equality at the end means that nothing
  // storeRule() added is left.
  std::vector<std::string> before = store.contents();
  CIMObjectPath path = storeRule(store.direct(), "web", "load", {"a", "b"}, {"x"});
  PolicyRule rule("web", path, &store.client());
  store.recorder().clearCalls();

  rule.SetEnabled(7);  // a pending modify is not attempted on a deleted rule
  rule.DeleteRule();
  ASSERT_TRUE(rule.CommitRuleObject(&store.client()));

  // The objects to delete are looked up by name listings on the server. No reload follows, unlike
  // after other commits, because there is no rule left to read.
  EXPECT_EQ(store.traffic(),
            (Lines{"names ConditionAssoc", "names Condition", "names ActionAssoc", "names Action",
                   "delete ConditionAssoc", "delete ConditionAssoc", "delete ActionAssoc",
                   "delete Condition", "delete Condition", "delete Action", "delete Rule"}));
  EXPECT_EQ(store.contents(), before);
  EXPECT_TRUE(rule.m_conditions.empty());
  EXPECT_TRUE(rule.m_actions.empty());
  EXPECT_FALSE(rule.m_isStored);
  EXPECT_FALSE(rule.m_needsCreate);
  EXPECT_FALSE(rule.m_needsDelete);
  EXPECT_FALSE(rule.m_isModified);
  // The delete clears the members and the flags but keeps the settings in memory, including the 7
  // that was never sent.
  EXPECT_EQ(rule.m_name, "webload");
  EXPECT_EQ(rule.m_enabled, 7);
}

TEST_P(CommitTrafficTest, ReloadFetchesEveryAssociationAndSkipsOtherRules) {
  PolicyStore store(GetParam());
  storeRule(store.direct(), "web", "load", {"a", "b"}, {"x"});
  CIMObjectPath mail = storeRule(store.direct(), "mail", "queue", {"q"}, {"page", "log"});
  storeRule(store.direct(), "web", "idle", {"c"}, {});

  PolicyRule rule("mail", mail, &store.client());
  // The associations are listed in storing order across all rules: a and b of webload, q of
  // mailqueue, c of webidle give {false, false, true, false}, and x, then the two mail actions,
  // give {false, true, true}. A load thus costs a get for every association in the repository,
  // whoever owns it.
  EXPECT_EQ(store.traffic(), reloadTraffic({false, false, true, false}, {false, true, true}));
  expectFixedArguments(store.recorder().calls());
  EXPECT_EQ(rule.m_conditions.size(), 1u);
  EXPECT_EQ(rule.m_actions.size(), 2u);
  EXPECT_EQ(rule.m_conditions.count("q"), 1u);
}

TEST_P(CommitTrafficTest, DeleteRuleOnARuleNeverStoredSendsNothing) {
  PolicyStore store(GetParam());
  std::vector<std::string> before = store.contents();
  PolicyRule rule("web");
  rule.SetName("load", false);
  rule.AddCondition("a", "i", "v", "1", 1);
  // The delete has to cancel the pending create and drop the staged condition; otherwise the
  // commit would store a rule that was meant to be gone.
  rule.DeleteRule();
  ASSERT_TRUE(rule.CommitRuleObject(&store.client()));
  EXPECT_TRUE(store.traffic().empty());
  EXPECT_EQ(store.contents(), before);
  EXPECT_TRUE(rule.m_conditions.empty());
  EXPECT_FALSE(rule.m_needsCreate || rule.m_needsDelete || rule.m_isModified || rule.m_isStored);
}

TEST_P(CommitTrafficTest, RenameWithTheMarkOfARuleNeverStoredOnlyCreates) {
  PolicyStore store(GetParam());
  PolicyRule rule("web");
  rule.SetName("load", false);
  rule.SetName("peak", true);
  // The delete is staged even though nothing is stored. The commit must notice that there is no
  // old instance and skip the listings and deletes, which is why the traffic goes from the create
  // straight to the reload.
  EXPECT_TRUE(rule.m_needsDelete);
  EXPECT_TRUE(rule.m_needsCreate);
  ASSERT_TRUE(rule.CommitRuleObject(&store.client()));
  EXPECT_EQ(store.traffic(), concat({"enum System", "create Rule"}, reloadTraffic({}, {})));
  EXPECT_EQ(rule.m_rulePath.getKeyValue("PolicyRuleName"), CIMValue("webpeak"));
}

TEST_P(CommitTrafficTest, RenameWithoutTheMarkOfAStoredRuleIsRefusedByTheServer) {
  // The modify writes the new name into a key property; the server refuses
  // that and changes nothing.
  PolicyStore store(GetParam());
  CIMObjectPath path = storeRule(store.direct(), "web", "load", {"a"}, {});
  std::vector<std::string> before = store.contents();
  PolicyRule rule("web", path, &store.client());
  // Without the mark no create or delete is staged, so the commit takes the modify path with a
  // changed PolicyRuleName.
  rule.SetName("peak", false);
  // A valid change travels in the same modify, so the unchanged contents below also show that the
  // refused request is not applied in part.
  rule.SetEnabled(1);
  try {
    rule.CommitRuleObject(&store.client());
    // FAIL() records the failure and returns from the test; it does not throw, so the handler
    // below cannot swallow it.
    FAIL() << "the commit should have thrown";
  } catch (const CIMException& e) {
    EXPECT_EQ(e.getErrNo(), CIM_ERR_FAILED);
  }
  EXPECT_EQ(store.contents(), before);
}

TEST_P(CommitTrafficTest, MemberMarkedDeletedBeforeItWasEverCreatedNeedsNoRequest) {
  PolicyStore store(GetParam());
  CIMObjectPath path = storeRule(store.direct(), "web", "load", {"a"}, {"x"});
  PolicyRule rule("web", path, &store.client());
  rule.AddCondition("new", "i", "v", "1", 1);
  rule.DeleteCondition("new");
  rule.AddAction("fresh", Bool(true));
  rule.DeleteAction("fresh");
  store.recorder().clearCalls();

  ASSERT_TRUE(rule.CommitRuleObject(&store.client()));
  // Even with nothing to write the commit succeeds and still reloads the rule.
  EXPECT_EQ(store.traffic(), reloadTraffic({true}, {true}));
  EXPECT_EQ(rule.m_conditions.count("new"), 0u);
  EXPECT_EQ(rule.m_actions.count("fresh"), 0u);
  // Later commits are not blocked by it.
  rule.SetEnabled(3);
  EXPECT_TRUE(rule.CommitRuleObject(&store.client()));
}

TEST_P(CommitTrafficTest, DeletingMembersAlreadyGoneFromTheServerSucceeds) {
  PolicyStore store(GetParam());
  CIMObjectPath path = storeRule(store.direct(), "web", "load", {"a"}, {"x"});
  PolicyRule rule("web", path, &store.client());
  // Another client removed them meanwhile.
  store.direct().deleteInstance(rule.m_conditions.at("a")->m_relationPath);
  store.direct().deleteInstance(rule.m_conditions.at("a")->m_conditionPath);
  // The two members are left in different states: a has lost both association and instance, while
  // x has lost its association and still has its action instance. The commit has to cope with
  // both.
  store.direct().deleteInstance(rule.m_actions.at("x")->m_relationPath);
  rule.DeleteCondition("a");
  rule.DeleteAction("x");
  ASSERT_TRUE(rule.CommitRuleObject(&store.client()));
  EXPECT_TRUE(rule.m_conditions.empty());
  EXPECT_TRUE(rule.m_actions.empty());
}

TEST_P(CommitTrafficTest, AMemberWhoseAssociationFailedIsCompletedByTheNextCommit) {
  PolicyStore store(GetParam());
  CIMObjectPath path = storeRule(store.direct(), "web", "load", {}, {});
  PolicyRule rule("web", path, &store.client());
  rule.AddCondition("a", "i", "v", "1", 1);
  rule.AddAction("x", Bool(true));
  store.recorder().clearCalls();

  // Calls: enum System, create Condition, create ConditionAssoc <- fails.
  std::size_t first = store.recorder().callCount();
  store.recorder().failAt(first + 3, [] {
    throw TransportException(TransportException::CONNECTION, "connection reset");
  });
  EXPECT_THROW(rule.CommitRuleObject(&store.client()), TransportException);
  store.recorder().failNever();
  store.recorder().clearCalls();

  ASSERT_TRUE(rule.CommitRuleObject(&store.client()));
  // The retry resumes at the association: neither the system enumeration nor the create of
  // condition a is repeated. Action x comes after the point of failure and so goes through its
  // whole sequence now.
  EXPECT_EQ(store.traffic(),
            concat({"create ConditionAssoc", "enum System", "create Action", "create ActionAssoc"},
                   reloadTraffic({true}, {true})));
  EXPECT_EQ(rule.m_conditions.size(), 1u);
}

// The association's create reached the server but its reply was lost, and
// the member is deleted before any retry: the association the lost create
// made must go with the member (one left behind would break every later load).
TEST_P(CommitTrafficTest, AMemberDeletedAfterItsAssociationReplyWasLostLeavesNoAssociation) {
  PolicyStore store(GetParam());
  CIMObjectPath path = storeRule(store.direct(), "web", "load", {"b"}, {});
  PolicyRule rule("web", path, &store.client());
  rule.AddCondition("a", "i", "v", "1", 1);
  store.recorder().clearCalls();

  // Calls: enum System, create Condition, create ConditionAssoc <- reply lost.
  std::size_t first = store.recorder().callCount();
  // The last argument, true, makes the call reach the server before the exception is thrown.
  // Without it the association would not exist and the test would repeat the plain failure above.
  store.recorder().failAt(
      first + 3,
      [] { throw TransportException(TransportException::CONNECTION, "connection reset"); }, true);
  EXPECT_THROW(rule.CommitRuleObject(&store.client()), TransportException);
  store.recorder().failNever();

  ASSERT_TRUE(rule.DeleteCondition("a"));
  store.recorder().clearCalls();
  ASSERT_TRUE(rule.CommitRuleObject(&store.client()));
  // The reply that would have given the association's path was lost, so the commit lists the
  // associations to find it. A member with a known association path is deleted without that
  // listing. The reload then meets a single association, that of b.
  EXPECT_EQ(store.traffic(),
            concat({"names ConditionAssoc", "delete ConditionAssoc", "delete Condition"},
                   reloadTraffic({true}, {})));
  PolicyRule reloaded("web", path, &store.client());
  EXPECT_EQ(reloaded.m_conditions.size(), 1u);
  EXPECT_EQ(reloaded.m_conditions.count("b"), 1u);
}

TEST_P(CommitTrafficTest, AMissingRulePathStopsTheCommitBeforeAnyRequest) {
  struct Case {
    const char* what;
    std::function<void(PolicyRule&)> stage;
  };
  const Case cases[] = {
      {"delete", [](PolicyRule& r) { r.DeleteRule(); }},
      {"modify", [](PolicyRule& r) { r.SetEnabled(8); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PolicyStore store(GetParam());
    CIMObjectPath path = storeRule(store.direct(), "web", "load", {"a"}, {});
    // Loading through direct() keeps the record empty, so any traffic seen later must come from
    // the commit.
    PolicyRule rule("web", path, &store.direct());
    c.stage(rule);
    // The staged change stays in place but has lost its target. The commit reports this by
    // returning false, not by an exception.
    rule.m_rulePath.setNull();
    EXPECT_FALSE(rule.CommitRuleObject(&store.client()));
    EXPECT_TRUE(store.traffic().empty());
    EXPECT_FALSE(rule.CommitRuleObject(nullptr));
  }
}

TEST_P(CommitTrafficTest, AMemberThatCannotCommitStopsTheWalkThere) {
  PolicyStore store(GetParam());
  CIMObjectPath path = storeRule(store.direct(), "web", "load", {"a", "b", "c"}, {"x"});
  PolicyRule rule("web", path, &store.direct());
  rule.ModifyConditionTargetValue("a", "2");
  rule.ModifyConditionTargetValue("b", "2");
  rule.ModifyConditionTargetValue("c", "2");
  rule.ModifyAction("x", Bool(false));
  rule.m_conditions.at("b")->m_conditionPath.setNull();  // b's modify has no target

  EXPECT_FALSE(rule.CommitRuleObject(&store.client()));
  // a is written; b fails without a request; c, the action and the reload
  // never happen.
  EXPECT_EQ(store.traffic(), (Lines{"get Condition", "modify Condition"}));
  // The reload never ran, so a's flag was cleared by its own successful modify. The other edits
  // stay staged, and a later commit can still pick them up.
  EXPECT_FALSE(rule.m_conditions.at("a")->m_isModified);
  EXPECT_TRUE(rule.m_conditions.at("b")->m_isModified);
  EXPECT_TRUE(rule.m_conditions.at("c")->m_isModified);
  EXPECT_TRUE(rule.m_actions.at("x")->m_isModified);
}
