// Decoding the responses a real CIMOM sent (../shared/cimxml, described in
// its README.md) gives exactly the objects it holds. The XML carries no
// namespace: every path and reference gets the client's, root/cimv2.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Describe.h"
#include "Fixtures.h"
#include "PolicyObjects.h"
#include "xml/CIMXMLCodec.h"

namespace xml_test {
namespace {

using namespace cim;
using cim::xml::Operation;
using cim::xml::OperationResponse;

// Handed to the decoder as the client's namespace and also used to build the expected paths. The
// two must agree, because describe prints the namespace of each path and reference.
const std::string kNs = "root/cimv2";

// The four properties that identify the webload rule, shared by the expected answers from before
// and after its modification. It sets no path.
CIMInstance ruleSkeleton() {
  CIMInstance rule("Vantrel_PraxetPolicyRule");
  addString(rule, "CreationClassName", "Vantrel_PraxetPolicyRule");
  addString(rule, "SystemCreationClassName", "Vantrel_UnitaryComputerSystem");
  addString(rule, "SystemName", "host1");
  addString(rule, "PolicyRuleName", "webload");
  return rule;
}

// What a condition and an action of the webload rule have in common. The class name is used twice,
// as the class of the instance and as its CreationClassName. The name of the last property differs
// between the two classes, hence the separate argument.
CIMInstance memberSkeleton(const char* cls, const char* nameKey, const char* name) {
  CIMInstance m(cls);
  addString(m, "SystemCreationClassName", "Vantrel_UnitaryComputerSystem");
  addString(m, "SystemName", "host1");
  addString(m, "PolicyRuleCreationClassName", "Vantrel_PraxetPolicyRule");
  addString(m, "PolicyRuleName", "webload");
  addString(m, "CreationClassName", cls);
  addString(m, nameKey, name);
  return m;
}

// A successful response with nothing in it. For ModifyInstance and DeleteInstance this is already
// the full expected answer; the other builders add their payload to it.
OperationResponse returning(Operation op, const char* id) {
  OperationResponse r;
  r.op = op;
  r.messageId = id;
  return r;
}

OperationResponse created(const char* id, const CIMObjectPath& path) {
  OperationResponse r = returning(Operation::CreateInstance, id);
  r.path = path;
  return r;
}

// The instance is stored without a path. describe would print a path if there were one, so these
// cases also require that the decoder leaves the path of a GetInstance result null.
OperationResponse got(const char* id, const CIMInstance& instance) {
  OperationResponse r = returning(Operation::GetInstance, id);
  r.instance = instance;
  return r;
}

// The description is compared word for word, together with the numeric code. A response marked as
// an error is described by these two alone, without any payload.
OperationResponse failed(Operation op, const char* id, int code, const char* description) {
  OperationResponse r = returning(op, id);
  r.isError = true;
  r.errorCode = code;
  r.errorDescription = description;
  return r;
}

// Expects exactly one path: a second one in the response would add a line to its description and
// fail the comparison.
OperationResponse names(const char* id, const CIMObjectPath& only) {
  OperationResponse r = returning(Operation::EnumerateInstanceNames, id);
  r.paths.push_back(only);
  return r;
}

OperationResponse webloadRule() {
  CIMInstance rule("Vantrel_PraxetPolicyRule");
  // The null property stands first here and last in the answer after the modification. describe
  // prints properties in the order the instance gives them, so keep the order of these calls when
  // editing.
  addNullString(rule, "IndObject");
  // Kept in a named variable because a temporary in the loop header could be gone while the loop
  // still reads its properties.
  const CIMInstance keys = ruleSkeleton();
  for (const CIMProperty& p : keys.getProperties()) rule.setProperty(p);
  addString(rule, "Description", kWebloadDescription);
  addString(rule, "GroupName", "web");
  addUInt16(rule, "ConditionListType", 0);
  addUInt16(rule, "SequencedActions", 1);
  addUInt16(rule, "Enabled", 65535);
  addUInt16(rule, "ExecutionStrategy", 2);
  addUInt16(rule, "PolicyDecisionStragety", 3);
  return got("1007", rule);
}

// What the server returns after request 1023. The description, the group name and the five numbers
// are those modifyRule sends in CapturedRequestTest.cc, so the two have to be changed together.
OperationResponse webloadRuleModified() {
  CIMInstance rule = ruleSkeleton();
  addString(rule, "Description", "changed: <new> & 'improved' \xC3\xA9");
  addString(rule, "GroupName", "web");
  addUInt16(rule, "ConditionListType", 1);
  addUInt16(rule, "SequencedActions", 2);
  addUInt16(rule, "Enabled", 0);
  addUInt16(rule, "ExecutionStrategy", 65535);
  addUInt16(rule, "PolicyDecisionStragety", 4);
  addNullString(rule, "IndObject");
  return got("1024", rule);
}

OperationResponse cpuCondition() {
  CIMInstance c = memberSkeleton("Vantrel_PraxetPolicyCondition", "PolicyConditionName", "cpu");
  addString(c, "TargetInstance", "Linux_Processor.DeviceID=\"0\"");
  addString(c, "TargetVariable", "LoadPercentage");
  // A null string, which has to be told apart from an empty one. describe prints the property's
  // type followed by NULL for it, and quotation marks for an empty string.
  addNullString(c, "TargetValue");
  addUInt16(c, "ConditionType", 2);
  return got("1008", c);
}

OperationResponse notifyAction() {
  CIMInstance a = memberSkeleton("Vantrel_PraxetPolicyAction", "PolicyActionName", "notify");
  addBoolean(a, "DoActionLogging", true);
  return got("1009", a);
}

// The same association as in request 1005, but with the namespace filled into both references. A
// decoder that completed only the outermost paths would fail here, as these sit inside property
// values.
OperationResponse cpuInWebload() {
  CIMInstance assoc("Vantrel_PraxetPolicyConditionInPolicyRule");
  addReference(assoc, "GroupComponent", rulePath("webload", kNs));
  addReference(assoc, "PartComponent", conditionPath("webload", "cpu", kNs));
  addUInt16(assoc, "GroupNumber", 1);
  addBoolean(assoc, "ConditionNegated", false);
  return got("1010", assoc);
}

OperationResponse notifyInWebload() {
  CIMInstance assoc("Vantrel_PraxetPolicyActionInPolicyRule");
  addReference(assoc, "GroupComponent", rulePath("webload", kNs));
  addReference(assoc, "PartComponent", actionPath("webload", "notify", kNs));
  addUInt16(assoc, "ActionOrder", 1);
  return got("1011", assoc);
}

// Two instances, each with its own path, unlike the single instance of a GetInstance answer. Their
// order counts, since describe writes one line per instance in sequence.
OperationResponse computerSystems() {
  OperationResponse r = returning(Operation::EnumerateInstances, "1021");
  CIMInstance host1("Vantrel_UnitaryComputerSystem");
  addString(host1, "CreationClassName", "Vantrel_UnitaryComputerSystem");
  addString(host1, "Name", "host1");
  host1.setPath(systemPath("host1", kNs));
  CIMInstance alpha("Vantrel_UnitaryComputerSystem");
  // Name precedes CreationClassName here, the reverse of host1 above, so the two instances cannot
  // share one helper without losing that order.
  addString(alpha, "Name", "alpha");
  addString(alpha, "CreationClassName", "Vantrel_UnitaryComputerSystem");
  alpha.setPath(systemPath("alpha", kNs));
  r.instances.push_back(host1);
  r.instances.push_back(alpha);
  return r;
}

CIMObjectPath ruleMissingSystemName() {
  CIMObjectPath p = rulePath("webmissing", kNs);
  p.addKey("SystemName", CIMValue(""));
  return p;
}

// Error texts are matched literally, down to the order of the keys, which these three list
// alphabetically. Adjacent literals are joined by the compiler, so each is a single line of text
// with no breaks.
const char* const kNotFoundRule =
    "CIM_ERR_NOT_FOUND: Vantrel_PraxetPolicyRule.CreationClassName=\"Vantrel_PraxetPolicyRule\","
    "PolicyRuleName=\"nosuchrule\",SystemCreationClassName=\"Vantrel_UnitaryComputerSystem\","
    "SystemName=\"host1\"";
const char* const kExistingRule =
    "CIM_ERR_ALREADY_EXISTS: Vantrel_PraxetPolicyRule.CreationClassName="
    "\"Vantrel_PraxetPolicyRule\",PolicyRuleName=\"webload\",SystemCreationClassName="
    "\"Vantrel_UnitaryComputerSystem\",SystemName=\"host1\"";
const char* const kNotFoundAction =
    "CIM_ERR_NOT_FOUND: Vantrel_PraxetPolicyAction.CreationClassName="
    "\"Vantrel_PraxetPolicyAction\",PolicyActionName=\"nosuchaction\","
    "PolicyRuleCreationClassName=\"Vantrel_PraxetPolicyRule\",PolicyRuleName=\"webload\","
    "SystemCreationClassName=\"Vantrel_UnitaryComputerSystem\",SystemName=\"host1\"";

// Pairs a captured file with a function giving its expected objects. The coverage test below reads
// just the names and never calls the functions.
struct CapturedResponse {
  const char* stem;
  std::function<OperationResponse()> expected;
};

// The table is built on the first call and then shared by the tests that use it. The function also
// keeps it out of static initialization at program start.
const std::vector<CapturedResponse>& capturedResponses() {
  static const std::vector<CapturedResponse> cases = {
      {"01-CreateInstance-system", [] { return created("1001", systemPath("host1", kNs)); }},
      {"02-CreateInstance-rule", [] { return created("1002", rulePath("webload", kNs)); }},
      {"03-CreateInstance-condition",
       [] { return created("1003", conditionPath("webload", "cpu", kNs)); }},
      {"04-CreateInstance-action",
       [] { return created("1004", actionPath("webload", "notify", kNs)); }},
      {"05-CreateInstance-condition-association",
       [] { return created("1005", conditionInRulePath("webload", "cpu", kNs)); }},
      {"06-CreateInstance-action-association",
       [] { return created("1006", actionInRulePath("webload", "notify", kNs)); }},
      {"07-GetInstance-rule", webloadRule},
      {"08-GetInstance-condition", cpuCondition},
      {"09-GetInstance-action", notifyAction},
      {"10-GetInstance-condition-association", cpuInWebload},
      {"11-GetInstance-action-association", notifyInWebload},
      {"12-EnumerateInstanceNames-condition-associations-one-rule",
       [] { return names("1012", conditionInRulePath("webload", "cpu", kNs)); }},
      {"14-CreateInstance-rule2-condition",
       [] { return created("1014", conditionPath("webidle", "mem", kNs)); }},
      {"16-CreateInstance-rule2-action",
       [] { return created("1016", actionPath("webidle", "log", kNs)); }},
      {"21-EnumerateInstances-computer-systems", computerSystems},
      {"23-ModifyInstance-rule", [] { return returning(Operation::ModifyInstance, "1023"); }},
      {"24-GetInstance-rule-after-modify", webloadRuleModified},
      {"30-GetInstance-missing",
       [] { return failed(Operation::GetInstance, "1030", 6, kNotFoundRule); }},
      {"31-CreateInstance-existing-rule",
       [] { return failed(Operation::CreateInstance, "1031", 11, kExistingRule); }},
      {"32-CreateInstance-unknown-class",
       [] {
         // Error 5 is CIM_ERR_INVALID_CLASS, as the text says; the rows above use 6 for an object
         // not found and 11 for one that already exists.
         return failed(Operation::CreateInstance, "1032", 5,
                       "CIM_ERR_INVALID_CLASS: Vantrel_NoSuchClass");
       }},
      {"33-CreateInstance-missing-key", [] { return created("1033", ruleMissingSystemName()); }},
      {"35-DeleteInstance-missing",
       [] { return failed(Operation::DeleteInstance, "1035", 6, kNotFoundAction); }},
      {"38-DeleteInstance-action-association",
       [] { return returning(Operation::DeleteInstance, "1038"); }},
      {"39-DeleteInstance-action", [] { return returning(Operation::DeleteInstance, "1039"); }},
      {"41-EnumerateInstanceNames-action-associations-after-delete",
       [] { return names("1041", actionInRulePath("webidle", "log", kNs)); }},
  };
  return cases;
}

TEST(CapturedResponseTest, EveryResponseDecodesToTheObjectsItHolds) {
  SKIP_WITHOUT_CAPTURED();
  for (const CapturedResponse& c : capturedResponses()) {
    SCOPED_TRACE(c.stem);
    // Built before decoding because the decoder has to be told which operation was asked. A
    // response is read in the light of its request, so the operation comes from the table, not
    // from the XML.
    const OperationResponse expected = c.expected();
    const std::string body = readCaptured(std::string(c.stem) + ".response.xml");
    // A missing or empty capture should fail under its own name here, not as a parse error further
    // down.
    ASSERT_FALSE(body.empty());
    EXPECT_EQ(describe(cim::xml::decodeResponse(expected.op, body, String(kNs))),
              describe(expected));
  }
}

// The server returns keys sorted by name; what we compare must not depend
// on that order, and a path built in class order equals the returned one.
TEST(CapturedResponseTest, ReturnedPathEqualsAPathWithItsKeysInAnotherOrder) {
  SKIP_WITHOUT_CAPTURED();
  const OperationResponse r = cim::xml::decodeResponse(
      Operation::CreateInstance, readCaptured("02-CreateInstance-rule.response.xml"), String(kNs));
  CIMObjectPath classOrder{CIMName("Vantrel_PraxetPolicyRule")};
  // The keys are added in an order that is not alphabetical, so a comparison position by position
  // with the sorted ones would fail.
  classOrder.addKey("SystemName", CIMValue("host1"));
  classOrder.addKey("PolicyRuleName", CIMValue("webload"));
  classOrder.addKey("SystemCreationClassName", CIMValue("Vantrel_UnitaryComputerSystem"));
  classOrder.addKey("CreationClassName", CIMValue("Vantrel_PraxetPolicyRule"));
  // The decoded path had the client's namespace filled in, so this one has to name it as well for
  // the two to denote the same object.
  classOrder.setNameSpace("root/cimv2");
  // Calls equals directly, so the result rests on the path's own comparison and not on the order
  // in which describe would print the keys.
  EXPECT_TRUE(r.path.equals(classOrder));
}

// A response captured later but not listed above would go unchecked.
TEST(CapturedResponseTest, TableCoversEveryCapturedResponse) {
  SKIP_WITHOUT_CAPTURED();
  std::set<std::string> listed;
  for (const CapturedResponse& c : capturedResponses()) listed.insert(c.stem);
  // Looks one way only, from files to table. The opposite case, a row without its file, is caught
  // where the decoding test asserts that the body is not empty.
  for (const std::string& stem : capturedStems(".response.xml")) {
    // Does not stop at the first miss, so one run names each capture that still needs a row.
    EXPECT_TRUE(listed.count(stem)) << stem << " has no expected objects";
  }
}

}  // namespace
}  // namespace xml_test
