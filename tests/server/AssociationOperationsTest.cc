// The server answers the four association operations from its repository,
// with full paths (its host, the request's namespace), and, when told not to
// serve them, answers as a CIMOM without them: CIM_ERR_NOT_SUPPORTED, which
// the client reports as itself.

#include <gtest/gtest.h>

#include <functional>

#include <vela/cim/CIMClient.h>

#include "ServerFixture.h"

namespace vela {
namespace test {
namespace {

using namespace cim;

const char kNs[] = "root/cimv2";

// A path with keys only, without host or namespace, so any host found in an answer was put there
// by the server.
CIMObjectPath rulePath(const char* name) {
  CIMObjectPath p("Vantrel_PraxetPolicyRule");
  p.addKey("CreationClassName", CIMValue(String("Vantrel_PraxetPolicyRule")));
  p.addKey("PolicyRuleName", CIMValue(String(name)));
  p.addKey("SystemCreationClassName", CIMValue(String("Vantrel_UnitaryComputerSystem")));
  p.addKey("SystemName", CIMValue(String("host1")));
  return p;
}

// A rule `rule` with conditions `names`, each tied to it by an association.
void storeRule(CIMClient& client, const char* rule, std::initializer_list<const char*> names) {
  CIMInstance r("Vantrel_PraxetPolicyRule");
  const CIMObjectPath path = rulePath(rule);
  // Copying the keys from rulePath keeps the stored rule and the path used in later queries from
  // drifting apart.
  for (const CIMProperty& key : path.getKeys()) r.setProperty(key.getName(), key.getValue());
  // The path the server returns, not the one built here, becomes the GroupComponent of each
  // association.
  const CIMObjectPath stored = client.createInstance(r);
  for (const char* name : names) {
    CIMInstance c("Vantrel_PraxetPolicyCondition");
    c.setProperty("CreationClassName", CIMValue(String("Vantrel_PraxetPolicyCondition")));
    c.setProperty("PolicyConditionName", CIMValue(String(name)));
    c.setProperty("PolicyRuleCreationClassName", CIMValue(String("Vantrel_PraxetPolicyRule")));
    c.setProperty("PolicyRuleName", CIMValue(String(rule)));
    c.setProperty("SystemCreationClassName", CIMValue(String("Vantrel_UnitaryComputerSystem")));
    c.setProperty("SystemName", CIMValue(String("host1")));
    // Set to an explicit null so that a test can check that a null property comes back as null
    // through associatorsE.
    c.setProperty("TargetValue", CIMValue(CIMNULL));
    const CIMObjectPath member = client.createInstance(c);
    CIMInstance a("Vantrel_PraxetPolicyConditionInPolicyRule");
    a.setProperty("GroupComponent", CIMValue(stored));
    a.setProperty("PartComponent", CIMValue(member));
    a.setProperty("GroupNumber", CIMValue(UInt16(1)));
    client.createInstance(a);
  }
}

// Reads an enumeration to its end and keeps the order in which the server gave the elements, which
// the checks by index depend on.
template <class T>
std::vector<T> drain(Enumeration<T> e) {
  std::vector<T> out;
  while (e.hasMoreElements()) out.push_back(e.nextElement());
  return out;
}

TEST(AssociationOperationsTest, EachIsServedWithFullPaths) {
  RunningServer running;
  CIMClient client(String(running.url()), kNs);
  storeRule(client, "r1", {"c1", "c2"});
  // A second rule with its own condition: answers about r1 must leave c3 out, so the counts below
  // are 2 and not 3.
  storeRule(client, "r2", {"c3"});

  const std::vector<CIMInstance> refs = drain(client.referencesE(
      rulePath("r1"), "Vantrel_PraxetPolicyConditionInPolicyRule", "GroupComponent"));
  ASSERT_EQ(2u, refs.size());
  for (const CIMInstance& a : refs) {
    // The query path had no host, and the reference must carry one all the same.
    EXPECT_FALSE(a.getPath().getHost().empty());
    EXPECT_EQ(String(kNs), a.getPath().getNameSpace());
    EXPECT_TRUE(
        a.getProperty("GroupComponent")->getValue().toCIMObjectPath().equals(rulePath("r1")));
  }
  const std::vector<CIMObjectPath> names = drain(client.referenceNamesE(rulePath("r1")));
  ASSERT_EQ(2u, names.size());
  // Holds only if referencesE and referenceNamesE list the associations in the same order.
  EXPECT_TRUE(names[0].equals(refs[0].getPath()));

  const std::vector<CIMInstance> members = drain(
      client.associatorsE(rulePath("r1"), "Vantrel_PraxetPolicyConditionInPolicyRule",
                          "Vantrel_PraxetPolicyCondition", "GroupComponent", "PartComponent"));
  // Associators are the instances at the far end: the two conditions, not the association
  // instances that referencesE returned.
  ASSERT_EQ(2u, members.size());
  EXPECT_EQ(String("c1"), members[0].getProperty("PolicyConditionName")->getValue().toString());
  // c2 was stored with a null TargetValue; the property must be present and null, since a missing
  // one could not be asked for its value.
  EXPECT_TRUE(members[1].getProperty("TargetValue")->getValue().isNull());
  const std::vector<CIMObjectPath> memberNames = drain(client.associatorNamesE(rulePath("r2")));
  ASSERT_EQ(1u, memberNames.size());
  EXPECT_EQ(String("c3"), memberNames[0].getKeyValue("PolicyConditionName").toString());
  // r3 was never stored. An unknown source object gives an empty result, whereas the unknown class
  // below is an error.
  EXPECT_TRUE(drain(client.associatorsE(rulePath("r3"))).empty());

  try {
    // The exception must come from the call itself, as the enumeration it returns is never read.
    client.associatorNamesE(rulePath("r1"), "", "Vantrel_NoSuchClass");
    ADD_FAILURE() << "no exception";
  } catch (const CIMException& e) {
    EXPECT_EQ(CIM_ERR_INVALID_CLASS, e.getErrNo());
  }
}

TEST(AssociationOperationsTest, AServerThatDoesNotServeThemSaysNotSupported) {
  server::CimServerOptions options;
  options.associationOperations = false;
  RunningServer running(options);
  CIMClient client(String(running.url()), kNs);
  // Creating instances, associations included, must still work with the option off, so there is
  // real data that the four calls could have returned.
  storeRule(client, "r1", {"c1"});
  // Wrapped as functions so that each call gets its own try block; in a shared one, the first
  // exception would skip the remaining three.
  const std::vector<std::function<void()>> calls = {
      [&] { client.referencesE(rulePath("r1")); },
      [&] { client.referenceNamesE(rulePath("r1")); },
      [&] { client.associatorsE(rulePath("r1")); },
      [&] { client.associatorNamesE(rulePath("r1")); },
  };
  for (const auto& call : calls) {
    try {
      call();
      ADD_FAILURE() << "no exception";
    } catch (const CIMException& e) {
      EXPECT_EQ(CIM_ERR_NOT_SUPPORTED, e.getErrNo());
    }
  }
  // The same client can still enumerate after four refusals, and finds the one rule.
  EXPECT_EQ(1u, drain(client.enumInstanceNamesE("Vantrel_PraxetPolicyRule")).size());
}

}  // namespace
}  // namespace test
}  // namespace vela
