// The six operations through CIMClient("http://127.0.0.1:PORT") against the
// server on an in-memory repository give what the embedded repository gives
// directly: the same script runs on both and every step's outcome must match.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "CimServer.h"
#include "client/HttpHandle.h"
#include "vela/cim/CIMClient.h"
#include "vela/cim/Exception.h"

namespace {

using namespace cim;

// The form without leading, trailing or doubled slashes. The server is set up with this one, and
// the test of spellings expects every variant to be reduced to it.
const char kNamespace[] = "root/policy";
const char kSystem[] = "Vantrel_UnitaryComputerSystem";
const char kRule[] = "Vantrel_PraxetPolicyRule";
const char kCondition[] = "Vantrel_PraxetPolicyCondition";
const char kConditionLink[] = "Vantrel_PraxetPolicyConditionInPolicyRule";

// The embedded client and the server each open this URL and must get repositories of their own:
// the script creates the same keys on both sides, and with a shared store the second run would
// meet duplicates.
std::string schemaRepository() {
  return std::string("memory:?mof=") + VELA_SOURCE_DIR + "/schema/vela-policy.mof";
}

// Everything an outcome shows, types included, so that uint16 5 and
// uint32 5 differ.
std::string render(const CIMValue& value) {
  // Tested before the type is asked for, so every NULL renders alike and its declared type does
  // not take part in the comparison.
  if (!value) return "NULL";
  std::string text = CIMDataType::typeName(value.getType()).toStdString();
  // Keeps an array with one element apart from the scalar of the same value.
  if (value.isArray()) text += "[]";
  return text + "=" + value.toString().toStdString();
}

std::string render(const CIMObjectPath& path) {
  if (!path) return "null path";
  return path.toString().toStdString();
}

std::string render(const CIMInstance& instance) {
  std::string text =
      instance.getClassName().toStdString() + " at " + render(instance.getPath()) + " {";
  // Properties are written in the order the instance holds them, so a transport that reorders them
  // is noticed as a difference.
  for (const CIMProperty& p : instance.getProperties()) {
    text += " " + p.getName().toString().toStdString() + ":" + render(p.getValue());
  }
  return text + " }";
}

// What the script remembers between steps: paths returned by creates.
struct State {
  // Paths stay null until their create succeeds. If that create fails, later steps run with a null
  // path and their outcomes follow from it.
  CIMObjectPath system{CIMNULL};
  CIMObjectPath rule{CIMNULL};
  CIMObjectPath condition{CIMNULL};
  CIMObjectPath link{CIMNULL};
};

// The function returns what the step shows as text, or throws; outcomes() turns a CIM error into
// text too, so both kinds of result are compared the same way.
struct Step {
  const char* what;
  std::function<std::string(CIMClient&, State&)> run;
};

// The ElementName is chosen for the trip through XML: spaces at both ends and doubled inside, a
// line break with a tab, markup characters, both quotes, and UTF-8 sequences of two and three
// bytes.
CIMInstance systemInstance(const char* name) {
  CIMInstance i(kSystem);
  i.setProperty("CreationClassName", CIMValue(kSystem));
  i.setProperty("Name", CIMValue(name));
  i.setProperty("ElementName",
                CIMValue(" a<b & \"c\" 'd'\n\tline 2: caf\xC3\xA9 \xE2\x86\x92  done "));
  return i;
}

// SystemName matches the first system the script creates. Only the rule name varies, so a second
// call with the same name yields the same key.
CIMInstance ruleInstance(const char* name) {
  CIMInstance i(kRule);
  i.setProperty("CreationClassName", CIMValue(kRule));
  i.setProperty("SystemCreationClassName", CIMValue(kSystem));
  i.setProperty("SystemName", CIMValue("host1"));
  i.setProperty("PolicyRuleName", CIMValue(name));
  i.setProperty("Description", CIMValue("first"));
  // The largest uint16; the script later sets it to 0, so both ends of the range are sent.
  i.setProperty("Enabled", CIMValue(UInt16(65535)));
  i.setProperty("ConditionListType", CIMValue(UInt16(0)));
  return i;
}

// Its key properties repeat host1 and the rule "web", tying the condition to instances the script
// has created before.
CIMInstance conditionInstance() {
  CIMInstance i(kCondition);
  i.setProperty("SystemCreationClassName", CIMValue(kSystem));
  i.setProperty("SystemName", CIMValue("host1"));
  i.setProperty("PolicyRuleCreationClassName", CIMValue(kRule));
  i.setProperty("PolicyRuleName", CIMValue("web"));
  i.setProperty("CreationClassName", CIMValue(kCondition));
  i.setProperty("PolicyConditionName", CIMValue("cpu"));
  // Set to NULL explicitly instead of being left out, so an empty value has to make the trip as
  // well.
  i.setProperty("TargetValue", CIMValue(CIMNULL));
  i.setProperty("ConditionType", CIMValue(UInt16(2)));
  return i;
}

// Uses up the enumeration it is given. One line per path, in the order delivered, so order counts
// in the comparison; no elements give an empty string.
std::string names(CIMObjectPathEnumeration e) {
  std::string text;
  while (e.hasMoreElements()) text += render(e.nextElement()) + "\n";
  return text;
}

// As for names, but with every property of each instance in the line.
std::string instances(CIMInstanceEnumeration e) {
  std::string text;
  while (e.hasMoreElements()) text += render(e.nextElement()) + "\n";
  return text;
}

// Built once, on the first call, and then shared by both runs. The steps capture nothing and keep
// what they need in State, so no run affects the other. Their order matters: later steps use
// instances that earlier ones created, changed or deleted.
const std::vector<Step>& script() {
  static const std::vector<Step> steps = {
      {"create a system",
       [](CIMClient& c, State& s) {
         // The returned path is kept, not built by hand, so the later get uses exactly what this
         // side handed out.
         s.system = c.createInstance(systemInstance("host1"));
         return render(s.system);
       }},
      {"create a second system",
       [](CIMClient& c, State&) { return render(c.createInstance(systemInstance("alpha"))); }},
      {"create a rule",
       [](CIMClient& c, State& s) {
         s.rule = c.createInstance(ruleInstance("web"));
         return render(s.rule);
       }},
      {"create a condition with a NULL property",
       [](CIMClient& c, State& s) {
         s.condition = c.createInstance(conditionInstance());
         return render(s.condition);
       }},
      {"create an association of references",
       [](CIMClient& c, State& s) {
         CIMInstance i(kConditionLink);
         // Needs the rule and the condition from the steps before; their paths travel as property
         // values, with all their keys.
         i.setProperty("GroupComponent", CIMValue(s.rule));
         i.setProperty("PartComponent", CIMValue(s.condition));
         i.setProperty("GroupNumber", CIMValue(UInt16(1)));
         i.setProperty("ConditionNegated", CIMValue(false));
         s.link = c.createInstance(i);
         return render(s.link);
       }},
      {"get the system", [](CIMClient& c, State& s) { return render(c.getInstance(s.system)); }},
      {"get the rule", [](CIMClient& c, State& s) { return render(c.getInstance(s.rule)); }},
      {"get the condition",
       [](CIMClient& c, State& s) { return render(c.getInstance(s.condition)); }},
      {"get the association", [](CIMClient& c, State& s) { return render(c.getInstance(s.link)); }},
      {"the returned reference equals the created path",
       [](CIMClient& c, State& s) {
         const CIMInstance link = c.getInstance(s.link);
         // Compared as objects on the client's side, because two paths could print alike and still
         // differ, for example in the type of a key. Only a mismatch adds the path to the text.
         CIMObjectPath group(CIMNULL);
         link.getPropertyValue("GroupComponent").get(group);
         return std::string(group == s.rule ? "equal" : "different: " + render(group));
       }},
      {"get with a property list",
       [](CIMClient& c, State& s) {
         // Asks for Description alone; the text of the result shows which properties each side
         // leaves in.
         StringArray only;
         only.append("Description");
         return render(c.getInstance(s.rule, E_NOT_LOCAL_ONLY, E_EXCLUDE_QUALIFIERS,
                                     E_EXCLUDE_CLASS_ORIGIN, &only));
       }},
      {"enumerate association names",
       [](CIMClient& c, State&) { return names(c.enumInstanceNamesE(kConditionLink)); }},
      {"enumerate systems",
       [](CIMClient& c, State&) { return instances(c.enumInstancesE(kSystem)); }},
      {"enumerate with the handler form",
       [](CIMClient& c, State&) {
         CIMObjectPathEnumeration e;
         // The builder fills the enumeration it was given by reference, so e holds the results
         // once the call returns.
         EnumerationBuilder<CIMObjectPath> builder(e);
         c.enumInstanceNames(kSystem, builder);
         return names(e);
       }},
      {"modify the rule",
       [](CIMClient& c, State& s) {
         CIMInstance rule = c.getInstance(s.rule);
         rule.setProperty("Description", CIMValue("changed: <new> & 'improved' \xC3\xA9"));
         rule.setProperty("Enabled", CIMValue(UInt16(0)));
         c.modifyInstance(rule);
         // Reads the rule again, so the outcome is what was stored and not the local copy that was
         // sent.
         return render(c.getInstance(s.rule));
       }},
      {"modify one property by list",
       [](CIMClient& c, State& s) {
         CIMInstance rule = c.getInstance(s.rule);
         rule.setProperty("GroupName", CIMValue("grp"));
         // Changed locally but not named in the list. The read afterwards shows whether the stored
         // description was left alone.
         rule.setProperty("Description", CIMValue("not sent"));
         StringArray only;
         only.append("GroupName");
         c.modifyInstance(rule, E_INCLUDE_QUALIFIERS, &only);
         return render(c.getInstance(s.rule));
       }},
      {"duplicate create",
       [](CIMClient& c, State&) { return render(c.createInstance(ruleInstance("web"))); }},
      {"create of an undeclared class",
       [](CIMClient& c, State&) {
         CIMInstance i("Vantrel_NoSuchClass");
         i.setProperty("Name", CIMValue("x"));
         return render(c.createInstance(i));
       }},
      {"create without a key",
       [](CIMClient& c, State&) {
         // Uses another rule name than "web", so the missing SystemName is the reason for a
         // refusal and not a duplicate key.
         CIMInstance i = ruleInstance("nokey");
         i.removeProperty("SystemName");
         return render(c.createInstance(i));
       }},
      {"modify that changes a key",
       [](CIMClient& c, State& s) {
         CIMInstance rule = c.getInstance(s.rule);
         // Changes the key property of an instance that was read under its old path, so the two
         // disagree when it is sent.
         rule.setProperty("PolicyRuleName", CIMValue("renamed"));
         c.modifyInstance(rule);
         return std::string("modified");
       }},
      {"get a missing instance",
       [](CIMClient& c, State& s) {
         // Works on a copy, since s.rule has to stay valid for the rest of the run.
         CIMObjectPath missing = s.rule;
         missing.addKey("PolicyRuleName", CIMValue("nosuchrule"));
         return render(c.getInstance(missing));
       }},
      {"delete the association",
       [](CIMClient& c, State& s) {
         c.deleteInstance(s.link);
         // The listing after the delete makes the effect visible; with the only association gone,
         // it is empty.
         return names(c.enumInstanceNamesE(kConditionLink));
       }},
      {"delete it again",
       [](CIMClient& c, State& s) {
         c.deleteInstance(s.link);
         // Reached only if the second delete is accepted; otherwise the error becomes the outcome.
         return std::string("deleted");
       }},
      {"enumerate an undeclared class",
       [](CIMClient& c, State&) { return names(c.enumInstanceNamesE("Vantrel_NoSuchClass")); }},
  };
  return steps;
}

// Runs the whole script; each outcome is the step's text or the exception.
std::vector<std::string> outcomes(CIMClient& client) {
  // Fresh for each run, so paths handed out by one repository are never used on the other.
  State state;
  std::vector<std::string> out;
  for (const Step& step : script()) {
    // Caught for each step, so an expected error does not end the script and the result keeps one
    // entry per step. An exception that is not a CIM error leaves the function and fails the test.
    try {
      out.push_back(step.run(client, state));
    } catch (const CIMException& e) {
      std::ostringstream text;
      // Number and message both enter the text, so the two sides must agree on the wording as
      // well. The checks below rely on the form "CIMException 11: ".
      text << "CIMException " << e.getErrNo() << ": " << e.getMessage();
      out.push_back(text.str());
    }
  }
  return out;
}

// Entry i of the outcomes belongs to step i of the script. An unknown label throws, so a renamed
// step cannot silently compare the wrong entry. The result refers into the caller's vector and
// lives only as long as that does.
const std::string& outcomeOf(const std::vector<std::string>& outcomes, const std::string& what) {
  for (std::size_t i = 0; i < script().size(); ++i) {
    if (what == script()[i].what) return outcomes.at(i);
  }
  throw std::logic_error("no step " + what);
}

class ClientOverHttpTest : public ::testing::Test {
 protected:
  // Each test gets a new server in this process on a new in-memory repository, so no instances are
  // left over from another test.
  void SetUp() override {
    vela::server::CimServerOptions options;
    options.repositoryUrl = schemaRepository();
    options.namespaces = {kNamespace};
    m_server = std::make_unique<vela::server::CimServer>(options);
    // The port is known only once the server has started, so url() is of use only after this.
    m_port = m_server->start();
  }

  String url() const { return String("http://127.0.0.1:" + std::to_string(m_port)); }

  std::unique_ptr<vela::server::CimServer> m_server;
  int m_port = 0;
};

TEST_F(ClientOverHttpTest, EveryOperationGivesWhatTheEmbeddedRepositoryGives) {
  CIMClient embedded(String(schemaRepository()), kNamespace);
  CIMClient overHttp(url(), kNamespace);
  const std::vector<std::string> expected = outcomes(embedded);
  const std::vector<std::string> actual = outcomes(overHttp);
  // Has to hold before the loop, which uses one index for both lists and for the script.
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(script()[i].what);
    EXPECT_EQ(actual[i], expected[i]);
  }
  // The script's errors are real errors on both sides, not matching crashes.
  EXPECT_EQ(outcomeOf(expected, "duplicate create").rfind("CIMException 11:", 0), 0u);
  // rfind with position 0 matches only at the start of the text. The colon ends the number, so 6
  // cannot be mistaken for 60.
  EXPECT_EQ(outcomeOf(expected, "get a missing instance").rfind("CIMException 6:", 0), 0u);
  EXPECT_EQ(outcomeOf(expected, "the returned reference equals the created path"), "equal");
}

TEST_F(ClientOverHttpTest, ManyOperationsUseOneConnection) {
  CIMClient client(url(), kNamespace);
  for (int i = 0; i < 20; ++i) client.enumInstanceNamesE(kSystem);
  client.createInstance(systemInstance("host1"));
  // A refused request belongs to the sequence on purpose: the connection must stay in use after an
  // error reply too.
  EXPECT_THROW(client.createInstance(systemInstance("host1")), CIMException);
  client.getInstance(client.enumInstanceNamesE(kSystem).nextElement());
  // Throws std::bad_cast, and so fails the test, if the URL had led to another kind of handle.
  const auto& handle = dynamic_cast<const http::HttpHandle&>(client.getHandle());
  // One connection for all the calls above: twenty listings, two creates, another listing and a
  // get.
  EXPECT_EQ(handle.connectionsOpened(), 1);
}

TEST_F(ClientOverHttpTest, ACimomOverHttpHasNoTransactions) {
  CIMClient client(url(), kNamespace);
  EXPECT_FALSE(client.supportsTransactions());
  try {
    CIMTransaction tx = client.beginTransaction();
    // Records the failure without ending the test, so the checks after the block still run.
    ADD_FAILURE() << "a transaction began over HTTP";
  } catch (const CIMException& e) {
    EXPECT_EQ(e.getErrNo(), CIMException::NOT_SUPPORTED);
    // Checks the wording too, so that a caller learns the reason and not just a number.
    EXPECT_NE(std::string(e.what()).find("no transactions"), std::string::npos) << e.what();
  }
  // The refusal leaves the connection usable and changes nothing on the
  // server.
  EXPECT_FALSE(client.enumInstanceNamesE(kSystem).hasMoreElements());
}

TEST_F(ClientOverHttpTest, NamespaceNotServedIsACimError) {
  // Outside the try block, so creating a client for an unknown namespace must succeed; the error
  // is expected from the first operation.
  CIMClient client(url(), "root/other");
  try {
    client.enumInstanceNamesE(kSystem);
    ADD_FAILURE() << "no exception";
  } catch (const CIMException& e) {
    EXPECT_EQ(e.getErrNo(), CIMException::INVALID_NAMESPACE);
  }
}

// The server refuses a request whose CIMObject header and body name the
// namespace differently: every spelling must reach it in one form, also
// through a handle used without a client.
TEST_F(ClientOverHttpTest, EverySpellingOfTheNamespaceReachesTheServerInOneForm) {
  const std::string ns = kNamespace;
  // Covers a leading, a trailing and a doubled slash, both at the start and in the middle.
  for (const std::string& spelling : {"/" + ns, ns + "/", "//" + ns, std::string("root//policy")}) {
    SCOPED_TRACE(spelling);
    CIMClient client(url(), String(spelling));
    EXPECT_EQ(client.getNameSpace(), String(kNamespace));
    // The spelling also serves as the system's name. It is deleted at the end of the round, so
    // each round counts exactly one system.
    client.createInstance(systemInstance(spelling.c_str()));
    EXPECT_EQ(client.enumInstanceNamesE(kSystem).numberOfElements(), 1u);
    CIMObjectPathEnumeration names;
    EnumerationBuilder<CIMObjectPath> builder(names);
    // Passes the raw spelling straight to the handle, so the client cannot have tidied it
    // beforehand.
    client.getHandle().enumInstanceNames(String(spelling), kSystem, builder);
    EXPECT_EQ(names.numberOfElements(), 1u);
    client.deleteInstance(client.enumInstanceNamesE(kSystem).nextElement());
  }
}

TEST_F(ClientOverHttpTest, StoppedServerRefusesConnections) {
  // Shows that the server answers before it is stopped, so the later failure can be put down to
  // the stop.
  CIMClient(url(), kNamespace).enumInstanceNamesE(kSystem);
  m_server->stop();
  try {
    // A new client, so a new connection has to be opened. It is created inside the try block
    // because the error may come from the constructor or from the call.
    CIMClient(url(), kNamespace).enumInstanceNamesE(kSystem);
    ADD_FAILURE() << "no exception";
  } catch (const TransportException& e) {
    // Failing to connect must be reported as such, apart from other transport errors and from
    // errors a CIM server sends.
    EXPECT_EQ(e.getKind(), TransportException::CONNECTION) << e.what();
  }
}

}  // namespace
