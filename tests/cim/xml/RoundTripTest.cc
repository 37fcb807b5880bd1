// Every CIM type, array, NULL, embedded instance, reference form and key
// type comes back as it went: request encode -> decode (the server's view),
// response encode -> decode (the client's view).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Describe.h"
#include "PolicyObjects.h"
#include "xml/CIMXMLCodec.h"

namespace xml_test {
namespace {

using namespace cim;
using namespace cim::xml;

// Serves as the request namespace in most tests here and as the client namespace that
// decodeResponse fills into paths and references that have none.
const String kNs("root/cimv2");

// Callers name T themselves. Left to deduction, {0, 1, 255} would give an array of int instead of
// UInt8, and string literals would give an array of const char*.
template <class T>
CIMValue arrayOf(std::initializer_list<T> elements) {
  return CIMValue(Array<T>(elements));
}

// Carries a namespace but no host, so as a reference it is written as LOCALINSTANCEPATH.
CIMObjectPath localRule() { return rulePath("webload", "root/cimv2"); }

// The host makes this an INSTANCEPATH when written as a reference. Its namespace differs from kNs,
// so a decoder that put the client's namespace over one already present would fail the comparison.
CIMObjectPath remoteRule() {
  CIMObjectPath p = rulePath("webload", "interop/x");
  p.setHost("cimom.example:5989");
  return p;
}

// An instance inside an instance, to be placed in a third one by holding(). The inner text has
// markup characters, a line break, doubled spaces and a trailing space, which show any trimming or
// wrong escaping at depth. Ref uses a path with a namespace, because a response would otherwise
// come back with one added and no longer match what was sent.
CIMInstance embeddedSample() {
  CIMInstance inner("Vantrel_Inner");
  inner.setProperty("Text", CIMValue("a<b & \"c\"\n  two  spaces "));
  inner.setProperty("Ref", CIMValue(localRule()));
  CIMInstance outer("Vantrel_Outer");
  outer.setProperty("Count", CIMValue(UInt32(7)));
  outer.setProperty("Inner", CIMValue(inner));
  return outer;
}

// The type travels beside the NULL, so that a NULL uint16 and a NULL string remain different
// properties. isArray does the same for a NULL array against a NULL scalar.
CIMProperty nullOf(CIMDataType::Type type, bool isArray = false) {
  return CIMProperty("P", CIMValue(CIMNULL), CIMDataType(type, isArray));
}

struct PropertyCase {
  const char* what;
  CIMProperty property;
};

// Used for both directions. References in this table, nested ones included, must carry a
// namespace: decodeResponse fills in a missing one, and the response test compares with the
// unchanged original.
std::vector<PropertyCase> propertyCases() {
  // A leap day with six digits of microseconds and an offset of 90 minutes behind UTC.
  const CIMDateTime stamp(String("20240229235959.123456-090"));
  // An interval is marked by the colon before the last three digits. This one reads as 12 days, 3
  // hours, 45 minutes, 1 second and 1 microsecond.
  const CIMDateTime interval(String("00000012034501.000001:000"));
  // The values sit where a text form easily loses something. Integers are at the ends of their
  // ranges, 0.1 has no exact binary form and needs enough digits to come back the same, and
  // denorm_min is the smallest positive value. Strings of nothing but spaces or a newline must not
  // be trimmed to empty, and an empty string or array must stay distinct from NULL. The char16
  // values 0xE9 and 0xFFFD take two and three bytes in UTF-8.
  return {
      {"uint8", CIMProperty("P", CIMValue(UInt8(255)))},
      {"sint8", CIMProperty("P", CIMValue(Int8(-128)))},
      {"uint16", CIMProperty("P", CIMValue(UInt16(65535)))},
      {"sint16", CIMProperty("P", CIMValue(Int16(-32768)))},
      {"uint32", CIMProperty("P", CIMValue(UInt32(4294967295u)))},
      {"sint32", CIMProperty("P", CIMValue(Int32(std::numeric_limits<Int32>::min())))},
      {"uint64", CIMProperty("P", CIMValue(std::numeric_limits<UInt64>::max()))},
      {"sint64", CIMProperty("P", CIMValue(std::numeric_limits<Int64>::min()))},
      {"real32 0.1", CIMProperty("P", CIMValue(Real32(0.1f)))},
      {"real32 max", CIMProperty("P", CIMValue(std::numeric_limits<Real32>::max()))},
      {"real32 smallest", CIMProperty("P", CIMValue(std::numeric_limits<Real32>::denorm_min()))},
      {"real64 0.1", CIMProperty("P", CIMValue(Real64(0.1)))},
      {"real64 -1e308", CIMProperty("P", CIMValue(Real64(-1e308)))},
      {"real64 smallest", CIMProperty("P", CIMValue(std::numeric_limits<Real64>::denorm_min()))},
      {"real64 infinity", CIMProperty("P", CIMValue(std::numeric_limits<Real64>::infinity()))},
      {"boolean true", CIMProperty("P", CIMValue(true))},
      {"boolean false", CIMProperty("P", CIMValue(false))},
      {"char16 ASCII", CIMProperty("P", CIMValue(Char16(UInt16('A'))))},
      {"char16 space", CIMProperty("P", CIMValue(Char16(UInt16(' '))))},
      {"char16 two-byte UTF-8", CIMProperty("P", CIMValue(Char16(UInt16(0xE9))))},
      {"char16 three-byte UTF-8", CIMProperty("P", CIMValue(Char16(UInt16(0xFFFD))))},
      {"char16 ampersand", CIMProperty("P", CIMValue(Char16(UInt16('&'))))},
      {"string empty", CIMProperty("P", CIMValue(""))},
      {"string spaces only", CIMProperty("P", CIMValue("   "))},
      {"string newline only", CIMProperty("P", CIMValue("\n"))},
      {"string non-ASCII", CIMProperty("P", CIMValue("caf\xC3\xA9 \xE2\x86\x92 \xF0\x9F\x98\x80"))},
      {"string markup", CIMProperty("P", CIMValue("<VALUE>&amp;</VALUE> ]]> '\""))},
      {"datetime timestamp", CIMProperty("P", CIMValue(stamp))},
      {"datetime interval", CIMProperty("P", CIMValue(interval))},
      {"reference, namespace", CIMProperty("Ref", CIMValue(localRule()))},
      {"reference, host", CIMProperty("Ref", CIMValue(remoteRule()))},
      {"reference to an association",
       CIMProperty("Ref", CIMValue(conditionInRulePath("webload", "cpu", "root/cimv2")))},
      {"embedded instance, nested", CIMProperty("P", CIMValue(embeddedSample()))},
      {"uint8 array", CIMProperty("P", arrayOf<UInt8>({0, 1, 255}))},
      {"sint8 array", CIMProperty("P", arrayOf<Int8>({-128, 0, 127}))},
      {"uint16 array", CIMProperty("P", arrayOf<UInt16>({1, 65535}))},
      {"sint16 array", CIMProperty("P", arrayOf<Int16>({-1, 1}))},
      {"uint32 array", CIMProperty("P", arrayOf<UInt32>({0, 4294967295u}))},
      {"sint32 array", CIMProperty("P", arrayOf<Int32>({-5, 5}))},
      {"uint64 array", CIMProperty("P", arrayOf<UInt64>({0, 18446744073709551615ull}))},
      {"sint64 array", CIMProperty("P", arrayOf<Int64>({-9, 9}))},
      {"real32 array", CIMProperty("P", arrayOf<Real32>({1.5f, -0.25f, 1e-7f}))},
      {"real64 array", CIMProperty("P", arrayOf<Real64>({1.0 / 3, 2e-300}))},
      {"boolean array", CIMProperty("P", arrayOf<Bool>({true, false}))},
      {"char16 array",
       CIMProperty("P", arrayOf<Char16>({Char16(UInt16('x')), Char16(UInt16(0x20AC))}))},
      {"string array", CIMProperty("P", arrayOf<String>({"", " a ", "b\tc", "\xC3\xA9"}))},
      {"datetime array", CIMProperty("P", arrayOf<CIMDateTime>({stamp, interval}))},
      {"empty string array", CIMProperty("P", CIMValue(StringArray()))},
      {"reference array", CIMProperty("P", arrayOf<CIMObjectPath>({localRule(), remoteRule()}))},
      {"embedded instance array",
       CIMProperty("P", arrayOf<CIMInstance>({embeddedSample(), CIMInstance("Vantrel_Empty")}))},
      {"NULL uint16", nullOf(CIMDataType::UINT16)},
      {"NULL string", nullOf(CIMDataType::STRING)},
      {"NULL datetime", nullOf(CIMDataType::DATETIME)},
      {"NULL boolean array", nullOf(CIMDataType::BOOLEAN, true)},
      {"NULL reference", nullOf(CIMDataType::REFERENCE)},
      {"NULL reference array", nullOf(CIMDataType::REFERENCE, true)},
      {"NULL embedded instance", nullOf(CIMDataType::EMBEDDEDINSTANCE)},
      {"NULL embedded instance array", nullOf(CIMDataType::EMBEDDEDINSTANCE, true)},
  };
}

// Puts p between two neighbours of other names, so that a decoder which drops p, or reads too far
// or too little of it, also disturbs what describe() prints around it. p must not be called Before
// or After, since setting a property of an existing name replaces it.
CIMInstance holding(const CIMProperty& p) {
  CIMInstance inst("Vantrel_Sample");
  inst.setProperty("Before", CIMValue("first"));
  inst.setProperty(p);
  inst.setProperty("After", CIMValue(UInt16(2)));
  return inst;
}

TEST(RoundTripTest, EveryPropertyTypeThroughARequest) {
  for (const PropertyCase& c : propertyCases()) {
    SCOPED_TRACE(c.what);
    OperationRequest sent;
    sent.op = Operation::CreateInstance;
    sent.nameSpace = kNs;
    sent.instance = holding(c.property);
    // describe() writes the type next to the value, as in uint16:1, so a value that returns under
    // another type fails even when its digits match.
    EXPECT_EQ(describe(decodeRequest(encodeRequest(sent)).instance), describe(sent.instance));
  }
}

TEST(RoundTripTest, EveryPropertyTypeThroughAResponse) {
  for (const PropertyCase& c : propertyCases()) {
    SCOPED_TRACE(c.what);
    OperationResponse sent;
    sent.op = Operation::GetInstance;
    sent.instance = holding(c.property);
    const OperationResponse got = decodeResponse(Operation::GetInstance, encodeResponse(sent), kNs);
    // The original serves as the expected value as it stands, because no reference in it lacks a
    // namespace for decodeResponse to fill in.
    EXPECT_EQ(describe(got.instance), describe(sent.instance));
  }
}

// NaN is not equal to itself, so it has its own check.
TEST(RoundTripTest, NotANumberStaysNotANumber) {
  OperationResponse sent;
  sent.op = Operation::GetInstance;
  sent.instance = holding(CIMProperty("P", CIMValue(std::numeric_limits<Real32>::quiet_NaN())));
  const CIMValue got = decodeResponse(Operation::GetInstance, encodeResponse(sent), kNs)
                           .instance.getPropertyValue("P");
  // ASSERT leaves the test on a wrong type, so toReal32 is reached only for a real32 value.
  ASSERT_EQ(got.getType(), CIMDataType::REAL32);
  EXPECT_TRUE(std::isnan(got.toReal32()));
}

struct KeyCase {
  const char* what;
  CIMValue value;
};

// The untyped numeric is a kind of its own: a numeric key sent without a TYPE must come back
// untyped, not as some integer type. The datetime lies one second before the start of 1970 in UTC,
// which is -1 when counted in seconds from there. The last case nests references two deep, since
// the association used as a key has reference keys itself. As with the properties, the references
// carry a namespace so that responses leave them unchanged.
std::vector<KeyCase> keyCases() {
  return {
      {"string", CIMValue("a \"quoted\" <key> & more")},
      {"string with edge spaces", CIMValue("  both ends  ")},
      {"boolean", CIMValue(true)},
      {"uint8", CIMValue(UInt8(200))},
      {"sint8", CIMValue(Int8(-100))},
      {"uint16", CIMValue(UInt16(65535))},
      {"sint16", CIMValue(Int16(-2))},
      {"uint32", CIMValue(UInt32(7))},
      {"sint32", CIMValue(Int32(-7))},
      {"uint64", CIMValue(std::numeric_limits<UInt64>::max())},
      {"sint64", CIMValue(std::numeric_limits<Int64>::min())},
      {"untyped numeric", CIMValue::untypedNumeric("42")},
      {"real32", CIMValue(Real32(2.5f))},
      {"real64", CIMValue(Real64(-0.125))},
      {"char16", CIMValue(Char16(UInt16(0xE9)))},
      {"datetime", CIMValue(CIMDateTime(String("19691231235959.000000+000")))},
      {"reference, namespace", CIMValue(localRule())},
      {"reference, host", CIMValue(remoteRule())},
      {"reference nesting a reference key",
       CIMValue(conditionInRulePath("webload", "cpu", "root/cimv2"))},
  };
}

// Id is added before K, which is also their order by name. The path gets no namespace, so the
// response test has to add it to the expected path.
CIMObjectPath keyed(const CIMValue& v) {
  CIMObjectPath p{CIMName("Vantrel_Keyed")};
  p.addKey("Id", CIMValue("x"));
  p.addKey("K", v);
  return p;
}

TEST(RoundTripTest, EveryKeyTypeThroughARequest) {
  for (const KeyCase& c : keyCases()) {
    SCOPED_TRACE(c.what);
    OperationRequest sent;
    sent.op = Operation::DeleteInstance;
    sent.nameSpace = kNs;
    sent.path = keyed(c.value);
    // DeleteInstance is addressed by the path alone, and the server's view keeps it without a
    // namespace, so both sides compare directly.
    EXPECT_EQ(describe(decodeRequest(encodeRequest(sent)).path), describe(sent.path));
  }
}

TEST(RoundTripTest, EveryKeyTypeThroughAResponse) {
  for (const KeyCase& c : keyCases()) {
    SCOPED_TRACE(c.what);
    OperationResponse sent;
    sent.op = Operation::EnumerateInstanceNames;
    sent.paths.push_back(keyed(c.value));
    const OperationResponse got =
        decodeResponse(Operation::EnumerateInstanceNames, encodeResponse(sent), kNs);
    // Stops here when the count is wrong, since the next line indexes the first path.
    ASSERT_EQ(got.paths.size(), 1u);
    // Only the outer path gains kNs. A key such as remoteRule() keeps its own interop/x.
    EXPECT_EQ(describe(got.paths[0]), describe(keyed(c.value).setNameSpace(kNs)));
  }
}

// A path without keys is legal and must not be mistaken for a missing path. The request returns it
// unchanged, while the response adds the namespace and still shows an empty key list in the
// braces.
TEST(RoundTripTest, KeylessPathBothWays) {
  const CIMObjectPath singleton{CIMName("Vantrel_Singleton")};
  OperationRequest get;
  get.op = Operation::GetInstance;
  get.nameSpace = kNs;
  get.path = singleton;
  EXPECT_EQ(describe(decodeRequest(encodeRequest(get)).path), describe(singleton));
  OperationResponse created;
  created.op = Operation::CreateInstance;
  created.path = singleton;
  EXPECT_EQ(describe(decodeResponse(Operation::CreateInstance, encodeResponse(created), kNs).path),
            "/root/cimv2:Vantrel_Singleton{}");
}

// In a request nothing is filled in; in a response every path and reference
// without a namespace gets the client's, however deep it sits.
TEST(RoundTripTest, ReferencesWithoutNamespaceGetTheClientsOnlyInResponses) {
  // The instance leaves the namespace out at each place a path can sit: a plain reference, the two
  // references that are keys of that association, a reference inside an embedded instance, an
  // array element, and the instance's own path with its keys.
  CIMInstance inner("Vantrel_Inner");
  inner.setProperty("Ref", CIMValue(rulePath("webload", "")));
  CIMInstance inst("Vantrel_Holder");
  inst.setProperty("Ref", CIMValue(conditionInRulePath("webload", "cpu", "")));
  inst.setProperty("Embedded", CIMValue(inner));
  inst.setProperty("Refs", arrayOf<CIMObjectPath>({rulePath("webload", "")}));
  inst.setPath(conditionInRulePath("webload", "cpu", ""));

  OperationRequest modify;
  modify.op = Operation::ModifyInstance;
  modify.nameSpace = kNs;
  modify.instance = inst;
  EXPECT_EQ(describe(decodeRequest(encodeRequest(modify)).instance), describe(inst));

  OperationResponse listed;
  // EnumerateInstances is used because its reply carries the path of each instance, so the filling
  // of that path is tested along with the properties.
  listed.op = Operation::EnumerateInstances;
  listed.instances.push_back(inst);
  const OperationResponse got =
      decodeResponse(Operation::EnumerateInstances, encodeResponse(listed), kNs);
  ASSERT_EQ(got.instances.size(), 1u);
  const std::string d = describe(got.instances[0]);
  // describe() prints a path as /namespace:Class, so "/:" would mean a namespace still empty
  // somewhere. This reports a missed place before the full comparison below.
  EXPECT_EQ(d.find("/:"), std::string::npos) << d;
  // The expected instance is built anew in the same property order, with the namespace written out
  // in each place.
  CIMInstance filledInner("Vantrel_Inner");
  filledInner.setProperty("Ref", CIMValue(rulePath("webload", "root/cimv2")));
  CIMInstance filled("Vantrel_Holder");
  filled.setProperty("Ref", CIMValue(conditionInRulePath("webload", "cpu", "root/cimv2")));
  filled.setProperty("Embedded", CIMValue(filledInner));
  filled.setProperty("Refs", arrayOf<CIMObjectPath>({rulePath("webload", "root/cimv2")}));
  filled.setPath(conditionInRulePath("webload", "cpu", "root/cimv2"));
  EXPECT_EQ(d, describe(filled));
}

struct RequestCase {
  const char* what;
  OperationRequest request;
};

// The message id and the three-part namespace are unlike the values used elsewhere here.
// decodeRequest is given only the body, so both have to come from the text.
OperationRequest requestOf(Operation op) {
  OperationRequest r;
  r.op = op;
  r.messageId = "77";
  r.nameSpace = "root/a/b";
  return r;
}

// The paths a request addresses are INSTANCENAMEs: the request's own
// namespace applies, so they carry none.
std::vector<RequestCase> requestCases() {
  std::vector<RequestCase> cases;
  {
    OperationRequest r = requestOf(Operation::CreateInstance);
    r.instance = holding(CIMProperty("P", CIMValue(UInt16(3))));
    cases.push_back({"CreateInstance", r});
  }
  // Counts through the eight combinations of three flags, one bit each. With bits = 5, localOnly
  // and includeClassOrigin are true and includeQualifiers is false.
  for (int bits = 0; bits < 8; ++bits) {
    OperationRequest r = requestOf(Operation::GetInstance);
    r.path = rulePath("webload", "");
    r.localOnly = bits & 1;
    r.includeQualifiers = bits & 2;
    r.includeClassOrigin = bits & 4;
    cases.push_back({"GetInstance, flag combination", r});
  }
  {
    OperationRequest r = requestOf(Operation::GetInstance);
    r.path = rulePath("webload", "");
    r.hasPropertyList = true;
    r.propertyList = StringArray({"Enabled", "Description"});
    cases.push_back({"GetInstance with a property list", r});
    // hasPropertyList stays true here: an empty list is a different request from having no list,
    // and the two must not merge on the way.
    r.propertyList.clear();
    cases.push_back({"GetInstance with an empty property list", r});
  }
  for (bool iq : {false, true}) {
    OperationRequest r = requestOf(Operation::ModifyInstance);
    r.instance = holding(CIMProperty("P", CIMValue("x")));
    // A modify request takes its path from the instance, so r.path is left alone.
    r.instance.setPath(keyed(CIMValue(UInt16(1))));
    r.includeQualifiers = iq;
    // One loop variable switches both fields. When it is false the list below is still filled,
    // because the flag and not the content says whether there is a list.
    r.hasPropertyList = iq;
    r.propertyList = StringArray({"P"});
    cases.push_back({"ModifyInstance", r});
  }
  {
    OperationRequest r = requestOf(Operation::DeleteInstance);
    // The two references in the keys have no namespace either, and a request leaves them so.
    r.path = actionInRulePath("webload", "notify", "");
    cases.push_back({"DeleteInstance", r});
    // Starts from a fresh request, so that the path of the delete does not linger in a request
    // that has no use for it.
    r = requestOf(Operation::EnumerateInstanceNames);
    r.className = "Vantrel_PraxetPolicyRule";
    cases.push_back({"EnumerateInstanceNames", r});
  }
  // Sixteen combinations of four flags, with bit 0 also switching the property list. With bits =
  // 9, deepInheritance, hasPropertyList and includeClassOrigin are on, the other two off.
  for (int bits = 0; bits < 16; ++bits) {
    OperationRequest r = requestOf(Operation::EnumerateInstances);
    r.className = "Vantrel_PraxetPolicyRule";
    r.deepInheritance = bits & 1;
    r.localOnly = bits & 2;
    r.includeQualifiers = bits & 4;
    r.includeClassOrigin = bits & 8;
    r.hasPropertyList = bits & 1;
    r.propertyList = StringArray({"Name"});
    cases.push_back({"EnumerateInstances, flag combination", r});
  }
  return cases;
}

TEST(RoundTripTest, EveryOperationsRequest) {
  for (const RequestCase& c : requestCases()) {
    SCOPED_TRACE(describe(c.request));
    EXPECT_EQ(describe(decodeRequest(encodeRequest(c.request))), describe(c.request)) << c.what;
  }
}

TEST(RoundTripTest, EveryOperationsResponse) {
  std::vector<OperationResponse> cases;
  OperationResponse r;
  r.messageId = "9";
  r.op = Operation::CreateInstance;
  r.path = localRule();
  cases.push_back(r);
  // Each kind of reply starts from an empty response. A field left over from the one before would
  // not be sent for this operation, yet would still stand in the expected side.
  r = OperationResponse();
  r.op = Operation::GetInstance;
  r.instance = holding(CIMProperty("P", CIMValue(Int64(-1))));
  cases.push_back(r);
  // A successful reply to these two carries no path and no instance, so the empty result itself is
  // what must survive.
  for (Operation op : {Operation::ModifyInstance, Operation::DeleteInstance}) {
    r = OperationResponse();
    r.op = op;
    cases.push_back(r);
  }
  r = OperationResponse();
  r.op = Operation::EnumerateInstanceNames;
  cases.push_back(r);  // none
  // Both paths name root/cimv2, the same as kNs. Without it the decoded paths would gain a
  // namespace that the originals lack.
  r.paths = {localRule(), conditionInRulePath("webload", "cpu", "root/cimv2")};
  cases.push_back(r);
  r = OperationResponse();
  r.op = Operation::EnumerateInstances;
  cases.push_back(r);  // none
  CIMInstance a = holding(CIMProperty("P", CIMValue("a")));
  // keyed() gives no namespace, so it is set here to match what decodeResponse would fill in.
  a.setPath(keyed(CIMValue("a")).setNameSpace(kNs));
  CIMInstance b = holding(CIMProperty("P", CIMValue("b")));
  b.setPath(keyed(CIMValue("b")).setNameSpace(kNs));
  r.instances = {a, b};
  cases.push_back(r);
  for (Operation op : {Operation::GetInstance, Operation::DeleteInstance}) {
    r = OperationResponse();
    r.op = op;
    r.isError = true;
    // The two operations get different codes, so a decoder that returned one fixed code would
    // fail. The description holds quotes, angle brackets and an ampersand, which need escaping in
    // XML.
    r.errorCode = op == Operation::GetInstance ? 6 : 42;
    r.errorDescription = "CIM_ERR_NOT_FOUND: X.k=\"<v>\" & more";
    cases.push_back(r);
  }
  for (const OperationResponse& c : cases) {
    SCOPED_TRACE(describe(c));
    // The caller tells decodeResponse which operation was answered, so c.op is passed along. An
    // error reply must come back as a response with isError set; an exception would fail the test.
    EXPECT_EQ(describe(decodeResponse(c.op, encodeResponse(c), kNs)), describe(c));
  }
}

}  // namespace
}  // namespace xml_test
