// The path comparison check relies on: two paths name the same instance
// when a CIMOM would take them so, whatever host or namespace spelling the
// server gave one side.

#include <gtest/gtest.h>

#include <vela/cim/CIMObjectPath.h>
#include <vela/cim/CIMValue.h>

#include "PathIdentity.h"

namespace policyctl_test {
namespace {

// The namespace that samePath assumes for a path that has none.
const cim::String kClientNameSpace("root/cimv2");

// Builds a rule path that differs between calls only in name and namespace, so a case that changes
// one of them tests just that. An empty nameSpace gives a path without one.
cim::CIMObjectPath rule(const char* name, const char* nameSpace = "root/cimv2") {
  cim::CIMObjectPath path("Vantrel_PraxetPolicyRule", cim::String(nameSpace));
  path.addKey("CreationClassName", cim::CIMValue("Vantrel_PraxetPolicyRule"));
  path.addKey("SystemName", cim::CIMValue("host1"));
  path.addKey("PolicyRuleName", cim::CIMValue(cim::String(name)));
  return path;
}

// A path whose key values are themselves paths. PartComponent is fixed, so two associations can
// differ only in the group they refer to.
cim::CIMObjectPath association(const cim::CIMObjectPath& group) {
  cim::CIMObjectPath path("Vantrel_PraxetPolicyConditionInPolicyRule", kClientNameSpace);
  path.addKey("GroupComponent", cim::CIMValue(group));
  path.addKey("PartComponent", cim::CIMValue(rule("member")));
  return path;
}

TEST(PathIdentityTest, PathsNameTheSameInstanceAsACimomTakesThem) {
  struct Case {
    const char* what;
    cim::CIMObjectPath other;
    bool same;
  };
  const cim::CIMObjectPath base = rule("webload");
  cim::CIMObjectPath withHost = base;
  withHost.setHost("server.example");
  // Built from nothing and not from the base path, because both the order of the keys and their
  // spelling have to differ. The key values keep their case.
  cim::CIMObjectPath reordered("vantrel_praxetpolicyrule", kClientNameSpace);
  reordered.addKey("policyrulename", cim::CIMValue("webload"));
  reordered.addKey("SYSTEMNAME", cim::CIMValue("host1"));
  reordered.addKey("CreationClassName", cim::CIMValue("Vantrel_PraxetPolicyRule"));
  cim::CIMObjectPath extraKey = base;
  extraKey.addKey("Other", cim::CIMValue("x"));
  cim::CIMObjectPath numbered = base;
  // The same number 5 in a 16-bit and a 32-bit key has to match, while the text "5" must not.
  numbered.addKey("Level", cim::CIMValue(static_cast<unsigned short>(5)));
  cim::CIMObjectPath numberedWide = base;
  numberedWide.addKey("Level", cim::CIMValue(static_cast<unsigned int>(5)));
  cim::CIMObjectPath numberText = base;
  numberText.addKey("Level", cim::CIMValue("5"));
  // Case is ignored in class, key and namespace names but counts in key values: "webLoad" is
  // another rule than "webload".
  const Case kCases[] = {
      {"itself", base, true},
      {"a host on one side only", withHost, true},
      {"no namespace: the client's", rule("webload", ""), true},
      {"the namespace in other case", rule("webload", "ROOT/CimV2"), true},
      {"class and key names in other case, keys in other order", reordered, true},
      {"another namespace", rule("webload", "root/other"), false},
      {"another name", rule("webLoad"), false},
      {"a key more", extraKey, false},
      {"the null path", cim::CIMObjectPath(cim::CIMNULL), false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(policyctl::samePath(base, c.other, kClientNameSpace), c.same);
    // Asked both ways round, since a check that walks the keys of one side alone would miss the
    // additional key on the other.
    EXPECT_EQ(policyctl::samePath(c.other, base, kClientNameSpace), c.same);
  }
  SCOPED_TRACE("integer keys compare by number, not by type or as text");
  EXPECT_TRUE(policyctl::samePath(numbered, numberedWide, kClientNameSpace));
  EXPECT_FALSE(policyctl::samePath(numbered, numberText, kClientNameSpace));
}

TEST(PathIdentityTest, ReferencesCompareByWhatTheyName) {
  // Has a host but no namespace, as a server may return a reference; the client's namespace has to
  // fill the gap inside the reference too.
  cim::CIMObjectPath hosted = rule("webload", "");
  hosted.setHost("server.example");
  struct Case {
    const char* what;
    cim::CIMObjectPath group;
    bool same;
  };
  const Case kCases[] = {
      {"a host and no namespace in the reference", hosted, true},
      {"the reference names another rule", rule("dbidle"), false},
      {"the reference points into another namespace", rule("webload", "root/other"), false},
  };
  const cim::CIMObjectPath base = association(rule("webload"));
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // The outer paths agree in class, namespace and PartComponent, so the answer depends on the
    // nested GroupComponent path alone.
    EXPECT_EQ(policyctl::samePath(base, association(c.group), kClientNameSpace), c.same);
  }
}

TEST(PathIdentityTest, NullPathsAreTheSameAsEachOtherOnly) {
  const cim::CIMObjectPath null(cim::CIMNULL);
  EXPECT_TRUE(policyctl::samePath(null, cim::CIMObjectPath(cim::CIMNULL), kClientNameSpace));
  // A default-constructed path is empty but not null, and the two must stay distinct.
  EXPECT_FALSE(policyctl::samePath(null, cim::CIMObjectPath(), kClientNameSpace));
}

TEST(PathIdentityTest, KeyValuesCannotBeMistakenForSeparators) {
  // A value that goes on with the spelling of a further key must not make
  // one key look like two.
  cim::CIMObjectPath two("C", kClientNameSpace);
  two.addKey("A", cim::CIMValue("x"));
  two.addKey("B", cim::CIMValue("y"));
  cim::CIMObjectPath first("C", kClientNameSpace);
  first.addKey("A", cim::CIMValue("x"));
  // The text that key B adds to the identity, taken as what follows the length of the identity
  // with key A alone. This relies on the identity listing A before B.
  const std::string rest = policyctl::pathIdentity(two, kClientNameSpace)
                               .substr(policyctl::pathIdentity(first, kClientNameSpace).size());
  cim::CIMObjectPath one("C", kClientNameSpace);
  // If identities were plain text such as "A=x" and "A=x,B=y", rest would be ",B=y", and the
  // single key A with value "x,B=y" would read just like two keys. The identity has to mark where
  // a value ends.
  one.addKey("A", cim::CIMValue(cim::String("x" + rest)));
  EXPECT_FALSE(policyctl::samePath(one, two, kClientNameSpace));
}

TEST(PathIdentityTest, AMissingNamespaceIsTheClientsNotAnyNamespace) {
  // CIMObjectPath::equals lets an empty namespace match every namespace.
  EXPECT_TRUE(rule("webload", "").equals(rule("webload", "root/other")));
  // With the client in root/cimv2 the empty namespace means root/cimv2, which is not root/other.
  EXPECT_FALSE(
      policyctl::samePath(rule("webload", ""), rule("webload", "root/other"), kClientNameSpace));
  // The same two paths match once the client's namespace is root/other, so the third argument
  // decides.
  EXPECT_TRUE(policyctl::samePath(rule("webload", ""), rule("webload", "root/other"),
                                  cim::String("root/other")));
}

}  // namespace
}  // namespace policyctl_test
