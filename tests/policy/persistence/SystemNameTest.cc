/*
 * Checks which host name PolicyRule::GetSystemName gives for what a CIM server answers. Most tests
 * put an in-process handle behind a CIMClient: the test fills `systems` or sets `fail`, calls
 * GetSystemName with that client, and compares the returned name or the exception, in some tests
 * also the number of enumerations. Test and client share the handle through a shared_ptr, so the
 * test can change the answer between calls and read the counter afterwards. The last test asks
 * embedded repositories instead.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <vela/cim/EmbeddedHandle.h>
#include <vela/cim/Exception.h>
#include <vela/policy/PolicyRule.h>

#include "PolicyStore.h"

using namespace cim;
using persistence_test::PolicyStore;

namespace {

// A server whose computer-system enumeration delivers exactly `systems`, or
// runs `fail`; every other operation is a test error.
class SystemsServer : public CIMClientHandle {
 public:
  std::vector<CIMInstance> systems;
  // Runs after the argument checks and before any instance is delivered, so when it throws, the
  // caller has seen none of `systems`.
  std::function<void()> fail;
  // Counted before `fail` runs, so an enumeration that throws is counted too.
  int enumerations = 0;

  CIMObjectPath createInstance(const String&, const CIMInstance&) override { return unexpected(); }
  CIMInstance getInstance(const String&, const CIMObjectPath&, ELocalOnlyFlag,
                          EIncludeQualifiersFlag, EIncludeClassOriginFlag,
                          const StringArray*) override {
    // ADD_FAILURE does not leave the function, so a value still has to be returned.
    unexpected();
    return CIMInstance();
  }
  void modifyInstance(const String&, const CIMInstance&, EIncludeQualifiersFlag,
                      const StringArray*) override {
    unexpected();
  }
  void deleteInstance(const String&, const CIMObjectPath&) override { unexpected(); }
  void enumInstanceNames(const String&, const CIMName&, CIMObjectPathResultHandlerIFC&) override {
    unexpected();
  }
  void enumInstances(const String&, const CIMName& className, CIMInstanceResultHandlerIFC& result,
                     EDeepFlag deep, ELocalOnlyFlag localOnly,
                     EIncludeQualifiersFlag includeQualifiers,
                     EIncludeClassOriginFlag includeClassOrigin,
                     const StringArray* propertyList) override {
    ++enumerations;
    // These checks are non-fatal: after a mismatch the systems are still delivered and the test
    // goes on to compare the name.
    EXPECT_EQ(className.toString(), "Vantrel_UnitaryComputerSystem");
    EXPECT_EQ(deep, E_DEEP);
    EXPECT_EQ(localOnly, E_NOT_LOCAL_ONLY);
    EXPECT_EQ(includeQualifiers, E_EXCLUDE_QUALIFIERS);
    EXPECT_EQ(includeClassOrigin, E_EXCLUDE_CLASS_ORIGIN);
    EXPECT_EQ(propertyList, nullptr);
    if (fail) fail();
    for (const CIMInstance& s : systems) result.handle(s);
  }

 private:
  // Returns an empty path so that an override returning a path can fail and return in one
  // statement; the others drop the result.
  CIMObjectPath unexpected() {
    ADD_FAILURE() << "host lookup made an unexpected request";
    return CIMObjectPath();
  }
};

// Sets the properties just as given, without consulting a class declaration, so a case can omit
// Name, make it NULL or give it a number.
CIMInstance system(std::vector<std::pair<const char*, CIMValue>> properties) {
  CIMInstance s("Vantrel_UnitaryComputerSystem");
  for (auto& p : properties) s.setProperty(p.first, p.second);
  return s;
}

}  // namespace

TEST(SystemNameTest, TakesTheNameOfTheFirstSystemDelivered) {
  struct Case {
    const char* what;
    std::vector<CIMInstance> systems;
    const char* expected;
  };
  const CIMValue ccn("Vantrel_UnitaryComputerSystem");
  // "Linux" is the fallback. It is expected when the first system has no usable Name, even if a
  // later system has one; an empty Name counts as an answer and comes back as "".
  const Case cases[] = {
      {"no system", {}, "Linux"},
      {"one system", {system({{"CreationClassName", ccn}, {"Name", CIMValue("alpha")}})}, "alpha"},
      {"the first of several, whatever the others hold",
       {system({{"Name", CIMValue("first")}}), system({{"Name", CIMValue("second")}})},
       "first"},
      {"first has no Name, a later one does",
       {system({{"CreationClassName", ccn}}), system({{"Name", CIMValue("later")}})},
       "Linux"},
      {"first has a NULL Name", {system({{"Name", CIMValue(CIMNULL)}})}, "Linux"},
      {"a name differing in case does not match", {system({{"NAME", CIMValue("upper")}})}, "Linux"},
      {"a non-string Name is rendered as text", {system({{"Name", CIMValue(42u)}})}, "42"},
      {"an empty Name is returned as it is", {system({{"Name", CIMValue("")}})}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new server for each case starts the counter at 0, so the expected count of 1 covers this
    // case alone.
    auto server = std::make_shared<SystemsServer>();
    server->systems = c.systems;
    CIMClient client(server, "root/cimv2");
    PolicyRule rule("g");
    EXPECT_EQ(rule.GetSystemName(&client), c.expected);
    EXPECT_EQ(server->enumerations, 1);
  }
}

TEST(SystemNameTest, AsksTheServerOnEveryCall) {
  auto server = std::make_shared<SystemsServer>();
  server->systems = {system({{"Name", CIMValue("alpha")}})};
  CIMClient client(server, "root/cimv2");
  PolicyRule rule("g");
  rule.GetSystemName(&client);
  // Reaches the client without reopening it, since both hold the same server. A rule that
  // remembered its first answer would still say "alpha" and leave the count at 1.
  server->systems = {system({{"Name", CIMValue("beta")}})};
  EXPECT_EQ(rule.GetSystemName(&client), "beta");
  EXPECT_EQ(server->enumerations, 2);
}

TEST(SystemNameTest, OnlyAnAnswerThatTheClassIsMissingGivesTheFallback) {
  struct Case {
    CIMStatusCode code;
    bool fallback;
  };
  const Case cases[] = {
      {CIM_ERR_INVALID_CLASS, true},  {CIM_ERR_NOT_FOUND, true},          {CIM_ERR_FAILED, false},
      {CIM_ERR_ACCESS_DENIED, false}, {CIM_ERR_INVALID_NAMESPACE, false},
  };
  for (const Case& c : cases) {
    auto server = std::make_shared<SystemsServer>();
    // A usable name is on offer, but `fail` throws before it is delivered, so neither the fallback
    // nor the exception can be put down to an empty answer.
    server->systems = {system({{"Name", CIMValue("alpha")}})};
    // A lambda cannot capture the member c.code by name, so a local copy is captured by value.
    const CIMStatusCode code = c.code;
    server->fail = [code] { throw CIMException(code, "no"); };
    CIMClient client(server, "root/cimv2");
    PolicyRule rule("g");
    if (c.fallback) {
      EXPECT_EQ(rule.GetSystemName(&client), "Linux") << code;
    } else {
      try {
        rule.GetSystemName(&client);
        ADD_FAILURE() << "code " << code << " gave a name";
      } catch (const CIMException& e) {
        EXPECT_EQ(e.getErrNo(), code);
      }
    }
  }
}

// A refused connection says nothing about the class, so the exception must pass through instead of
// becoming "Linux".
TEST(SystemNameTest, OtherErrorsReachTheCaller) {
  auto server = std::make_shared<SystemsServer>();
  server->fail = [] { throw TransportException(TransportException::CONNECTION, "refused"); };
  CIMClient client(server, "root/cimv2");
  PolicyRule rule("g");
  EXPECT_THROW(rule.GetSystemName(&client), TransportException);
}

TEST(SystemNameTest, AgainstTheRepository) {
  // A namespace that does not declare the class answers CIM_ERR_INVALID_CLASS.
  CIMClient bare(EmbeddedHandle::open("memory:", "root/empty"), "root/empty");
  PolicyRule rule("g");
  EXPECT_EQ(rule.GetSystemName(&bare), "Linux");

  PolicyStore store;
  // The same rule object was just answered "Linux" through another client; that answer must not
  // carry over.
  EXPECT_EQ(rule.GetSystemName(&store.client()), persistence_test::kHost);
  CIMInstance second("Vantrel_UnitaryComputerSystem");
  second.setProperty("CreationClassName", CIMValue("Vantrel_UnitaryComputerSystem"));
  second.setProperty("Name", CIMValue("zeta"));
  // Created after the store's own system, so the enumeration now has two to offer and the name
  // must stay that of the first.
  store.direct().createInstance(second);
  EXPECT_EQ(rule.GetSystemName(&store.client()), persistence_test::kHost);
}
