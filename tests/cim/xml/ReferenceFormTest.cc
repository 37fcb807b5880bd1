// References travel in one form per path, every time. Servers keep a
// reference in the form it was sent and treat two forms as two instances, so
// a client that sent INSTANCENAME once and LOCALINSTANCEPATH later would
// address an instance that does not exist.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Describe.h"
#include "Fixtures.h"
#include "PolicyObjects.h"
#include "XmlTree.h"
#include "xml/CIMXMLCodec.h"

namespace xml_test {
namespace {

using namespace cim;
using namespace cim::xml;

const String kNs("root/cimv2");

std::string request(Operation op, const CIMObjectPath& path, const CIMInstance& instance) {
  OperationRequest r;
  r.op = op;
  r.nameSpace = kNs;
  r.path = path;
  r.instance = instance;
  return encodeRequest(r);
}

std::set<std::string> distinct(const std::multiset<std::string>& all) {
  return std::set<std::string>(all.begin(), all.end());
}

// The element that holds the reference inside VALUE.REFERENCE.
std::string formOf(const std::string& valueReference) {
  const std::size_t open = valueReference.find('<', 1);
  return valueReference.substr(open + 1, valueReference.find_first_of(" >", open) - open - 1);
}

// The client's half of the lifecycle create -> association create ->
// enumerate names -> get -> modify -> delete, fed with the server's replies;
// returns every VALUE.REFERENCE the client sent.
struct Lifecycle {
  std::string createRule, createCondition, createAssociation, enumerateNames, getAssociation;
  std::multiset<std::string> run() const {
    const CIMObjectPath rule = decodeResponse(Operation::CreateInstance, createRule, kNs).path;
    const CIMObjectPath condition =
        decodeResponse(Operation::CreateInstance, createCondition, kNs).path;
    CIMInstance association("Vantrel_PraxetPolicyConditionInPolicyRule");
    addReference(association, "GroupComponent", rule);
    addReference(association, "PartComponent", condition);
    addUInt16(association, "GroupNumber", 1);

    std::multiset<std::string> refs;
    auto send = [&refs](const std::string& body) {
      for (const std::string& r : subtrees(body, "VALUE.REFERENCE")) refs.insert(r);
    };
    send(request(Operation::CreateInstance, CIMObjectPath(CIMNULL), association));
    const CIMObjectPath created =
        decodeResponse(Operation::CreateInstance, createAssociation, kNs).path;
    const OperationResponse names =
        decodeResponse(Operation::EnumerateInstanceNames, enumerateNames, kNs);
    EXPECT_EQ(names.paths.size(), 1u);
    const CIMObjectPath listed = names.paths.empty() ? created : names.paths[0];
    send(request(Operation::GetInstance, listed, CIMInstance()));
    CIMInstance fetched = decodeResponse(Operation::GetInstance, getAssociation, kNs).instance;
    fetched.setPath(listed);
    send(request(Operation::ModifyInstance, CIMObjectPath(CIMNULL), fetched));
    send(request(Operation::DeleteInstance, created, CIMInstance()));
    return refs;
  }
};

void expectOneLocalPathPerInstance(const std::multiset<std::string>& refs) {
  // Two instances referred to (the rule and the condition), by the create,
  // the get's keys, the modify's keys and properties, the delete's keys.
  EXPECT_EQ(refs.size(), 10u);
  const std::set<std::string> forms = distinct(refs);
  EXPECT_EQ(forms.size(), 2u);
  for (const std::string& r : forms) {
    EXPECT_EQ(formOf(r), "LOCALINSTANCEPATH") << r;
    EXPECT_NE(r.find("<NAMESPACE NAME=\"root\"></NAMESPACE><NAMESPACE NAME=\"cimv2\">"),
              std::string::npos)
        << r;
  }
}

TEST(ReferenceFormTest, CapturedLifecycleSendsEachReferenceInOneForm) {
  SKIP_WITHOUT_CAPTURED();
  const Lifecycle captured{readCaptured("02-CreateInstance-rule.response.xml"),
                           readCaptured("03-CreateInstance-condition.response.xml"),
                           readCaptured("05-CreateInstance-condition-association.response.xml"),
                           readCaptured("12-EnumerateInstanceNames-condition-associations-one-rule"
                                        ".response.xml"),
                           readCaptured("10-GetInstance-condition-association.response.xml")};
  expectOneLocalPathPerInstance(captured.run());
}

// The same lifecycle against a server that keeps references as
// INSTANCENAME, and against one that keeps them as LOCALINSTANCEPATH.
TEST(ReferenceFormTest, LifecycleSendsOneFormWhateverFormTheServerReturns) {
  for (const char* storedNs : {"", "root/cimv2"}) {
    SCOPED_TRACE(std::string("server returns references with namespace \"") + storedNs + "\"");
    const std::string ns = storedNs;
    auto created = [](const CIMObjectPath& p) {
      OperationResponse r;
      r.op = Operation::CreateInstance;
      r.path = p;
      return encodeResponse(r);
    };
    OperationResponse names;
    names.op = Operation::EnumerateInstanceNames;
    names.paths.push_back(conditionInRulePath("webload", "cpu", ns));
    OperationResponse got;
    got.op = Operation::GetInstance;
    got.instance = CIMInstance("Vantrel_PraxetPolicyConditionInPolicyRule");
    addReference(got.instance, "GroupComponent", rulePath("webload", ns));
    addReference(got.instance, "PartComponent", conditionPath("webload", "cpu", ns));
    addUInt16(got.instance, "GroupNumber", 1);
    const Lifecycle server{created(rulePath("webload", "")),
                           created(conditionPath("webload", "cpu", "")),
                           created(conditionInRulePath("webload", "cpu", ns)),
                           encodeResponse(names), encodeResponse(got)};
    expectOneLocalPathPerInstance(server.run());
  }
}

// The path CreateInstance returned equals, exactly, the reference a server
// later returns for the same instance.
TEST(ReferenceFormTest, CreatedPathIsTheReferenceReturnedLater) {
  OperationResponse created;
  created.op = Operation::CreateInstance;
  created.path = rulePath("webload", "");
  OperationResponse names;
  names.op = Operation::EnumerateInstanceNames;
  names.paths.push_back(conditionInRulePath("webload", "cpu", ""));
  const CIMObjectPath rule =
      decodeResponse(Operation::CreateInstance, encodeResponse(created), kNs).path;
  const CIMObjectPath association =
      decodeResponse(Operation::EnumerateInstanceNames, encodeResponse(names), kNs).paths.at(0);
  const CIMValue group = association.getKeyValue("GroupComponent");
  EXPECT_EQ(describe(group), "reference:(" + describe(rule) + ")");
  EXPECT_TRUE(group.toCIMObjectPath().equals(rule));
}

struct FormCase {
  const char* what;
  const char* host;
  const char* nameSpace;
  const char* form;
};

const FormCase kForms[] = {
    {"no namespace", "", "", "INSTANCENAME"},
    {"a namespace", "", "root/cimv2", "LOCALINSTANCEPATH"},
    {"a host and a namespace", "cimom.example", "root/cimv2", "INSTANCEPATH"},
};

// Out, the form follows what the path carries. In, a server decodes the
// reference without filling anything in, so its answer keeps the form.
TEST(ReferenceFormTest, FormFollowsThePathBothWays) {
  for (const FormCase& c : kForms) {
    SCOPED_TRACE(c.what);
    CIMObjectPath ref = rulePath("webload", c.nameSpace);
    ref.setHost(c.host);
    CIMInstance assoc("Vantrel_PraxetPolicyConditionInPolicyRule");
    addReference(assoc, "GroupComponent", ref);
    const std::string sent = request(Operation::CreateInstance, CIMObjectPath(CIMNULL), assoc);
    const std::multiset<std::string> refs = subtrees(sent, "VALUE.REFERENCE");
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(formOf(*refs.begin()), c.form);

    const OperationRequest atServer = decodeRequest(sent);
    EXPECT_EQ(describe(atServer.instance.getPropertyValue("GroupComponent")),
              "reference:(" + describe(ref) + ")");
    OperationResponse answer;
    answer.op = Operation::GetInstance;
    answer.instance = atServer.instance;
    EXPECT_EQ(subtrees(encodeResponse(answer), "VALUE.REFERENCE"), refs);
  }
}

TEST(ReferenceFormTest, HostWithoutNamespaceCannotBeWritten) {
  CIMObjectPath ref = rulePath("webload", "");
  ref.setHost("cimom.example");
  CIMInstance assoc("Vantrel_PraxetPolicyConditionInPolicyRule");
  addReference(assoc, "GroupComponent", ref);
  try {
    request(Operation::CreateInstance, CIMObjectPath(CIMNULL), assoc);
    FAIL() << "encoded a host without a namespace";
  } catch (const CIMXMLEncodeException& e) {
    EXPECT_NE(std::string(e.what()).find("GroupComponent"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("host but no namespace"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace xml_test
