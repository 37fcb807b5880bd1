// The requests a client sent to a real CIMOM (../shared/cimxml): decoding
// each gives the call it holds, and our encoding of the same call is the
// same XML tree. The paths in them carry no namespace (INSTANCENAME), and a
// decoded request keeps them that way: a server keeps the form it got.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Describe.h"
#include "Fixtures.h"
#include "PolicyObjects.h"
#include "XmlTree.h"
#include "xml/CIMXMLCodec.h"

namespace xml_test {
namespace {

using namespace cim;
using cim::xml::Operation;
using cim::xml::OperationRequest;

// What our objects do not model: the server marked a property it added.
const std::set<std::string> kUnmodelled = {"PROPAGATED"};

// Starts a request with what the captured calls share. Fields not set by the callers keep their
// defaults, and describe prints the flags among them, so the defaults are compared too.
OperationRequest call(Operation op, const char* id) {
  OperationRequest r;
  r.op = op;
  r.messageId = id;
  r.nameSpace = "root/cimv2";
  return r;
}

// Sets no flags and no property list, so the captured GetInstance calls are expected to decode to
// the default ones.
OperationRequest getInstance(const char* id, const CIMObjectPath& path) {
  OperationRequest r = call(Operation::GetInstance, id);
  r.path = path;
  return r;
}

// The message ID follows from the file's number: 10 and then its two digits, so file 01 holds
// message 1001. The other builders keep to the same rule.
OperationRequest createSystem() {
  OperationRequest r = call(Operation::CreateInstance, "1001");
  r.instance = CIMInstance("Vantrel_UnitaryComputerSystem");
  addString(r.instance, "CreationClassName", "Vantrel_UnitaryComputerSystem");
  addString(r.instance, "Name", "host1");
  return r;
}

OperationRequest createCondition() {
  OperationRequest r = call(Operation::CreateInstance, "1003");
  // The assignment yields r.instance itself, and the reference binds to that. Declared as a plain
  // CIMInstance, `c` would be a copy and the properties added below would never reach the request.
  CIMInstance& c = r.instance = CIMInstance("Vantrel_PraxetPolicyCondition");
  addString(c, "SystemCreationClassName", "Vantrel_UnitaryComputerSystem");
  addString(c, "SystemName", "host1");
  addString(c, "PolicyRuleCreationClassName", "Vantrel_PraxetPolicyRule");
  addString(c, "PolicyRuleName", "webload");
  addString(c, "CreationClassName", "Vantrel_PraxetPolicyCondition");
  addString(c, "PolicyConditionName", "cpu");
  // An object name held as an ordinary string, not a reference. Its quotation marks are part of
  // the value and must come through decoding unchanged.
  addString(c, "TargetInstance", "Linux_Processor.DeviceID=\"0\"");
  addString(c, "TargetVariable", "LoadPercentage");
  // The property is present but has no value. Leaving it out would make a different instance, and
  // describe would show one entry fewer.
  addNullString(c, "TargetValue");
  addUInt16(c, "ConditionType", 2);
  return r;
}

OperationRequest createConditionAssociation() {
  OperationRequest r = call(Operation::CreateInstance, "1005");
  CIMInstance& a = r.instance = CIMInstance("Vantrel_PraxetPolicyConditionInPolicyRule");
  // References nest a whole path inside a property value, so these two lines test path decoding
  // one level deeper than GetInstance does.
  addReference(a, "GroupComponent", rulePath("webload", ""));
  addReference(a, "PartComponent", conditionPath("webload", "cpu", ""));
  addUInt16(a, "GroupNumber", 1);
  addBoolean(a, "ConditionNegated", false);
  return r;
}

OperationRequest enumerateSystems() {
  OperationRequest r = call(Operation::EnumerateInstances, "1021");
  r.className = "Vantrel_UnitaryComputerSystem";
  return r;
}

OperationRequest modifyRule() {
  OperationRequest r = call(Operation::ModifyInstance, "1023");
  CIMInstance& rule = r.instance = CIMInstance("Vantrel_PraxetPolicyRule");
  addNullString(rule, "IndObject");
  addString(rule, "CreationClassName", "Vantrel_PraxetPolicyRule");
  addString(rule, "SystemCreationClassName", "Vantrel_UnitaryComputerSystem");
  addString(rule, "SystemName", "host1");
  addString(rule, "PolicyRuleName", "webload");
  // Holds characters that have a meaning in XML, and a letter outside ASCII as its two UTF-8
  // bytes. Decoding must give exactly these bytes, and encoding must write them so that they parse
  // back to the same text.
  addString(rule, "Description", "changed: <new> & 'improved' \xC3\xA9");
  addString(rule, "GroupName", "web");
  addUInt16(rule, "ConditionListType", 1);
  addUInt16(rule, "SequencedActions", 2);
  addUInt16(rule, "Enabled", 0);
  // The largest value a uint16 can hold, so a conversion through a signed 16-bit type would show.
  addUInt16(rule, "ExecutionStrategy", 65535);
  addUInt16(rule, "PolicyDecisionStragety", 4);
  // A modification names its target by the path of the instance it carries, not by r.path.
  // describe prints that path after the properties, so a lost one is noticed.
  rule.setPath(rulePath("webload", ""));
  r.includeQualifiers = true;
  return r;
}

OperationRequest deleteActionAssociation() {
  OperationRequest r = call(Operation::DeleteInstance, "1038");
  r.path = actionInRulePath("webload", "notify", "");
  return r;
}

// Pairs a captured file with the function that builds the same call by hand. Holding a function
// rather than a request means that nothing is built until a test runs, and each test gets a fresh
// object.
struct CapturedCall {
  const char* stem;
  std::function<OperationRequest()> call;
};

const CapturedCall kCalls[] = {
    {"01-CreateInstance-system", createSystem},
    {"03-CreateInstance-condition", createCondition},
    {"05-CreateInstance-condition-association", createConditionAssociation},
    {"07-GetInstance-rule", [] { return getInstance("1007", rulePath("webload", "")); }},
    {"10-GetInstance-condition-association",
     [] { return getInstance("1010", conditionInRulePath("webload", "cpu", "")); }},
    {"12-EnumerateInstanceNames-condition-associations-one-rule",
     [] {
       OperationRequest r = call(Operation::EnumerateInstanceNames, "1012");
       r.className = "Vantrel_PraxetPolicyConditionInPolicyRule";
       return r;
     }},
    {"21-EnumerateInstances-computer-systems", enumerateSystems},
    {"23-ModifyInstance-rule", modifyRule},
    {"38-DeleteInstance-action-association", deleteActionAssociation},
};

TEST(CapturedRequestTest, DecodingGivesTheCallItHolds) {
  SKIP_WITHOUT_CAPTURED();
  for (const CapturedCall& c : kCalls) {
    SCOPED_TRACE(c.stem);
    const std::string body = readCaptured(std::string(c.stem) + ".request.xml");
    ASSERT_FALSE(body.empty());
    // Compares descriptions rather than objects, so a failure prints both calls in full and the
    // differing field can be read off.
    EXPECT_EQ(describe(cim::xml::decodeRequest(body)), describe(c.call()));
  }
}

// The opposite direction to the test above, starting from the hand-built call. Trees are compared,
// not bytes, so the layout of the captured text does not matter.
TEST(CapturedRequestTest, OurEncodingOfTheSameCallIsTheSameTree) {
  SKIP_WITHOUT_CAPTURED();
  for (const CapturedCall& c : kCalls) {
    SCOPED_TRACE(c.stem);
    const std::string body = readCaptured(std::string(c.stem) + ".request.xml");
    EXPECT_EQ(treeDifference(body, cim::xml::encodeRequest(c.call()), kUnmodelled), "");
  }
}

// Every captured request, including those not built by hand above: its
// operation is the one its name says, and re-encoding what was decoded
// gives the same tree.
TEST(CapturedRequestTest, EveryRequestReencodesToTheSameTree) {
  SKIP_WITHOUT_CAPTURED();
  const std::set<std::string> stems = capturedStems(".request.xml");
  // With no files the loop below would run zero times and the test would pass without checking
  // anything.
  ASSERT_FALSE(stems.empty());
  for (const std::string& stem : stems) {
    SCOPED_TRACE(stem);
    const std::string body = readCaptured(stem + ".request.xml");
    const OperationRequest decoded = cim::xml::decodeRequest(body);
    // Takes the part between the first two hyphens. In "07-GetInstance-rule" the search from
    // position 3 finds the hyphen at 14, so 11 characters are taken: "GetInstance". With no second
    // hyphen the count becomes huge and substr takes the rest of the name.
    const std::string operation = stem.substr(3, stem.find('-', 3) - 3);
    EXPECT_EQ(cim::xml::operationName(decoded.op), operation);
    // File 07 must hold message 1007, which ties the body to its file name.
    EXPECT_EQ(decoded.messageId, "10" + stem.substr(0, 2));
    EXPECT_EQ(decoded.nameSpace.toStdString(), "root/cimv2");
    // Whatever the decoder dropped silently would be absent from the new encoding, so this finds
    // losses even in requests with no hand-built counterpart.
    EXPECT_EQ(treeDifference(body, cim::xml::encodeRequest(decoded), kUnmodelled), "");
  }
}

}  // namespace
}  // namespace xml_test
