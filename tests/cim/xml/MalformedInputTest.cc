// Malformed or unexpected input is refused with a CIMXMLParseException that
// says what was wrong and where (element path, or byte offset and line for
// what the parser itself refuses): never a crash, a hang, an expansion of
// entities, or a silently wrong object.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MessageBuilders.h"
#include "xml/CIMXMLCodec.h"

namespace xml_test {
namespace {

using namespace cim;
using namespace cim::xml;

// Wraps `levels` references inside each other as key values and puts them in a CreateInstance path
// response, so a case that uses this must set op to CreateInstance. Counting CIM as 1, the outer
// INSTANCENAME stands at depth 6 and each level adds three elements: one level reaches 9, and 30
// levels reach 96, well past the default cap of 64.
std::string nestedReferences(int levels) {
  std::string open, close;
  for (int i = 0; i < levels; ++i) {
    // The closing text is the same at each level, so appending it gives correct nesting with no
    // need to build it in reverse.
    open += "<KEYBINDING NAME=\"k\"><VALUE.REFERENCE><INSTANCENAME CLASSNAME=\"C\">";
    close += "</INSTANCENAME></VALUE.REFERENCE></KEYBINDING>";
  }
  return pathResponse(open + close);
}

// Nests X elements, which the decoder does not know, inside a PROPERTY. With 100000 levels the
// case still expects the complaint about the first X in PROPERTY, not one about depth, so the
// outermost unknown element has to be refused before the depth of what it holds matters.
std::string nestedUnknownElements(int levels) {
  std::string open, close;
  for (int i = 0; i < levels; ++i) {
    open += "<X>";
    close += "</X>";
  }
  return instanceResponse("<PROPERTY NAME=\"P\" TYPE=\"string\">" + open + close + "</PROPERTY>");
}

const char* const kBillionLaughs =
    "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n <!ENTITY lol \"lol\">\n"
    " <!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n"
    " <!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">\n]>\n"
    "<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\">&lol3;</CIM>";

// The cases fill this by position, so the order of the fields matters. The last two have defaults
// that suit a GetInstance response; a case that needs another op must spell out isRequest as well,
// hence the "false" before each operation.
struct MalformedCase {
  const char* what;
  // A std::string and not a C string, because one body holds a NUL byte and has to keep its full
  // length.
  std::string body;
  std::vector<std::string> fragments;  // each must appear in the message
  // Picks decodeRequest over decodeResponse in messageOf; op is then ignored, since a request
  // names its own method.
  bool isRequest = false;
  // The operation the response is decoded as. It has to match the NAME of the IMETHODRESPONSE in
  // the body, or the decoder reports a response to another operation instead of the fault under
  // test. Bodies from pathResponse therefore need CreateInstance.
  Operation op = Operation::GetInstance;
};

std::vector<MalformedCase> malformedCases() {
  // A message that decodes, from which broken ones are cut. Its first "TYPE=" belongs to the
  // PROPERTY, so keeping three characters from there ends the text at "TYP", inside the start tag.
  // Other cases append a second root element or an open comment to it.
  const std::string valid = instanceResponse(property("uint16", "5"));
  // 2 * 1024 * 1024 is 2097152 bytes, twice the default attribute cap of 1048576; both numbers
  // appear in the expected message.
  const std::string hugeName(2u * 1024u * 1024u, 'N');
  // Range cases sit just outside the limits where they can: 65536 is one above the largest uint16,
  // -129 one below the smallest sint8, and 18446744073709551616 is 2 to the power 64. Byte offsets
  // count from 0: the XML declaration in the document type case is 21 bytes long, so the DOCTYPE
  // after it is reported at byte 21.
  return {
      {"empty body", "", {"malformed XML", "byte 0"}},
      {"truncated in the middle", valid.substr(0, valid.size() / 2), {"malformed XML"}},
      {"truncated inside a tag", valid.substr(0, valid.find("TYPE=") + 3), {"malformed XML"}},
      {"mismatched end tag",
       instanceResponse("<PROPERTY NAME=\"P\" TYPE=\"string\"></VALUE>"),
       {"malformed XML", "line 2"}},
      {"not XML at all", "Internal Server Error", {"malformed XML"}},
      {"an HTML error page",
       "<html><body>502</body></html>",
       {"expected CIM, found html", "at /html"}},
      {"two root elements", valid + "<CIM/>", {"second root element CIM"}},
      {"a request where a response belongs",
       request("GetInstance", kRuleName),
       {"expected SIMPLERSP, found SIMPLEREQ"}},
      {"a response to another operation",
       response("DeleteInstance", ""),
       {"a response to \"DeleteInstance\" where one to GetInstance was expected"}},
      {"a batched response", envelope("<MULTIRSP/>"), {"MULTIRSP", "not supported"}},
      {"unsupported protocol version",
       "<CIM CIMVERSION=\"3.0\" DTDVERSION=\"2.0\"><MESSAGE/></CIM>",
       {"unsupported CIMVERSION \"3.0\""}},
      {"no return value for GetInstance", response("GetInstance", ""), {"has no IRETURNVALUE"}},
      {"wrong element in INSTANCE",
       instanceResponse("<VALUE>1</VALUE>"),
       {"unexpected element VALUE in INSTANCE", "/IRETURNVALUE/INSTANCE[C]/VALUE"}},
      {"character data in INSTANCE",
       instanceResponse("junk"),
       {"unexpected character data in INSTANCE"}},
      {"element inside VALUE",
       instanceResponse(property("string", "<B/>")),
       {"unexpected element B in VALUE"}},
      {"bad number",
       instanceResponse(property("uint16", "12a")),
       {"uint16 value \"12a\" is not a number", "/INSTANCE[C]/PROPERTY[P]/VALUE"}},
      {"hexadecimal is not decimal",
       instanceResponse(property("uint32", "0x10")),
       {"not a number"}},
      {"number with inner space", instanceResponse(property("sint32", "1 2")), {"not a number"}},
      {"empty number",
       instanceResponse(property("uint8", "")),
       {"uint8 value \"\" is not a number"}},
      {"uint16 above range",
       instanceResponse(property("uint16", "65536")),
       {"uint16 value \"65536\" is out of range"}},
      {"sint8 below range", instanceResponse(property("sint8", "-129")), {"out of range"}},
      {"negative unsigned", instanceResponse(property("uint32", "-1")), {"out of range"}},
      {"uint64 above range",
       instanceResponse(property("uint64", "18446744073709551616")),
       {"out of range"}},
      {"real32 above range", instanceResponse(property("real32", "1e39")), {"out of range"}},
      {"bad real", instanceResponse(property("real64", "1.2.3")), {"not a number"}},
      {"bad boolean", instanceResponse(property("boolean", "yes")), {"neither TRUE nor FALSE"}},
      {"bad datetime",
       instanceResponse(property("datetime", "2024-01-01")),
       {"is not a CIM datetime"}},
      {"datetime out of range",
       instanceResponse(property("datetime", "20241301000000.000000+000")),
       {"is not a CIM datetime"}},
      {"char16 of two characters",
       instanceResponse(property("char16", "ab")),
       {"not exactly one UTF-8 character"}},
      {"char16 beyond 16 bits",
       instanceResponse(property("char16", "\xF0\x9F\x98\x80")),
       {"16-bit range"}},
      {"unknown type", instanceResponse(property("uint17", "1")), {"unknown TYPE \"uint17\""}},
      {"reference is not a PROPERTY type",
       instanceResponse(property("reference", "x")),
       {"unknown TYPE \"reference\""}},
      {"missing TYPE",
       instanceResponse("<PROPERTY NAME=\"P\"><VALUE>1</VALUE></PROPERTY>"),
       {"missing attribute TYPE of PROPERTY"}},
      {"missing CLASSNAME",
       response("GetInstance", "<IRETURNVALUE><INSTANCE/></IRETURNVALUE>"),
       {"missing attribute CLASSNAME of INSTANCE"}},
      {"two values in one property",
       instanceResponse(
           "<PROPERTY NAME=\"P\" TYPE=\"string\"><VALUE>a</VALUE><VALUE>b</VALUE></PROPERTY>"),
       {"unexpected element VALUE in PROPERTY"}},
      {"NULL array element",
       instanceResponse("<PROPERTY.ARRAY NAME=\"P\" TYPE=\"string\"><VALUE.ARRAY><VALUE>a</VALUE>"
                        "<VALUE.NULL/></VALUE.ARRAY></PROPERTY.ARRAY>"),
       {"NULL array element"}},
      {"unknown EmbeddedObject",
       instanceResponse(
           "<PROPERTY NAME=\"P\" TYPE=\"string\" EmbeddedObject=\"thing\"></PROPERTY>"),
       {"unknown EmbeddedObject \"thing\""}},
      {"malformed embedded instance",
       instanceResponse("<PROPERTY NAME=\"P\" TYPE=\"string\" EmbeddedObject=\"instance\"><VALUE>"
                        "&lt;INSTANCE CLASSNAME=&quot;E&quot;&gt;&lt;PROPERTY NAME=&quot;Q&quot; "
                        "TYPE=&quot;uint8&quot;&gt;&lt;VALUE&gt;300&lt;/VALUE&gt;&lt;/PROPERTY&gt;"
                        "&lt;/INSTANCE&gt;</VALUE></PROPERTY>"),
       {"uint8 value \"300\" is out of range",
        "PROPERTY[P]/VALUE (embedded)/INSTANCE[E]/PROPERTY[Q]"}},
      {"embedded text that is not XML",
       instanceResponse("<PROPERTY NAME=\"P\" TYPE=\"string\" EmbeddedObject=\"instance\">"
                        "<VALUE>not xml</VALUE></PROPERTY>"),
       {"malformed XML", "in /CIM/"}},
      {"numeric key that is no number",
       pathResponse(
           "<KEYBINDING NAME=\"k\"><KEYVALUE VALUETYPE=\"numeric\">abc</KEYVALUE></KEYBINDING>"),
       {"real64 value \"abc\" is not a number", "KEYBINDING[k]/KEYVALUE"},
       false,
       Operation::CreateInstance},
      {"numeric key out of range",
       pathResponse("<KEYBINDING NAME=\"k\"><KEYVALUE VALUETYPE=\"numeric\">99999999999999999999"
                    "</KEYVALUE></KEYBINDING>"),
       {"out of range"},
       false,
       Operation::CreateInstance},
      {"unknown VALUETYPE",
       pathResponse(
           "<KEYBINDING NAME=\"k\"><KEYVALUE VALUETYPE=\"date\">x</KEYVALUE></KEYBINDING>"),
       {"unknown VALUETYPE \"date\""},
       false,
       Operation::CreateInstance},
      {"TYPE that does not fit VALUETYPE",
       pathResponse("<KEYBINDING NAME=\"k\"><KEYVALUE VALUETYPE=\"string\" TYPE=\"uint8\">1"
                    "</KEYVALUE></KEYBINDING>"),
       {"TYPE \"uint8\" does not fit VALUETYPE \"string\""},
       false,
       Operation::CreateInstance},
      {"key value without a key name",
       pathResponse("<KEYVALUE>v</KEYVALUE>"),
       {"key value without a key name"},
       false,
       Operation::CreateInstance},
      {"empty KEYBINDING",
       pathResponse("<KEYBINDING NAME=\"k\"/>"),
       {"KEYBINDING is empty"},
       false,
       Operation::CreateInstance},
      {"reference to a class",
       pathResponse("<KEYBINDING NAME=\"k\"><VALUE.REFERENCE><CLASSNAME NAME=\"C\"/>"
                    "</VALUE.REFERENCE></KEYBINDING>"),
       {"a reference to a class"},
       false,
       Operation::CreateInstance},
      {"LOCALINSTANCEPATH without INSTANCENAME",
       pathResponse(
           "<KEYBINDING NAME=\"k\"><VALUE.REFERENCE><LOCALINSTANCEPATH><LOCALNAMESPACEPATH>"
           "<NAMESPACE NAME=\"root\"/></LOCALNAMESPACEPATH></LOCALINSTANCEPATH>"
           "</VALUE.REFERENCE></KEYBINDING>"),
       {"LOCALINSTANCEPATH lacks LOCALNAMESPACEPATH or INSTANCENAME"},
       false,
       Operation::CreateInstance},
      {"empty namespace path",
       pathResponse(
           "<KEYBINDING NAME=\"k\"><VALUE.REFERENCE><LOCALINSTANCEPATH><LOCALNAMESPACEPATH/>"
           "<INSTANCENAME CLASSNAME=\"C\"/></LOCALINSTANCEPATH></VALUE.REFERENCE></KEYBINDING>"),
       {"LOCALNAMESPACEPATH names no NAMESPACE"},
       false,
       Operation::CreateInstance},
      {"ERROR CODE not a number",
       response("GetInstance", "<ERROR CODE=\"six\"/>"),
       {"ERROR CODE \"six\" is not a number"}},
      {"return value of a modify",
       response("ModifyInstance", "<IRETURNVALUE><INSTANCENAME CLASSNAME=\"C\"/></IRETURNVALUE>"),
       {"unexpected return value INSTANCENAME of ModifyInstance"},
       false,
       Operation::ModifyInstance},
      {"huge attribute",
       instanceResponse("<PROPERTY NAME=\"" + hugeName + "\" TYPE=\"string\"></PROPERTY>"),
       {"attribute NAME is 2097152 bytes, more than the 1048576 allowed"}},
      {"document type declaration",
       "<?xml version=\"1.0\"?><!DOCTYPE CIM SYSTEM \"cim.dtd\"><CIM/>",
       {"document type declaration", "byte 21 (line 1)"}},
      {"entity declaration",
       "<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><CIM>&e;</CIM>",
       {"document type declaration"}},
      {"billion laughs", kBillionLaughs, {"document type declaration", "line 2"}},
      {"stray markup declaration",
       envelope("<!ELEMENT x ANY>"),
       {"markup declaration \"<!ELEMENT"}},
      {"undeclared entity",
       instanceResponse(property("string", "&nbsp;")),
       {"undeclared entity reference &nbsp;"}},
      {"bare ampersand",
       instanceResponse(property("string", "a & b")),
       {"'&' that starts no reference"}},
      {"reference to NUL",
       instanceResponse(property("string", "&#0;")),
       {"&#0; to a non-XML character"}},
      {"reference to a surrogate",
       instanceResponse(property("string", "&#xD800;")),
       {"non-XML character"}},
      {"reference beyond Unicode",
       instanceResponse(property("string", "&#x110000;")),
       {"non-XML character"}},
      {"malformed character reference",
       instanceResponse(property("string", "&#12a;")),
       {"malformed character reference"}},
      {"NUL byte", instanceResponse(property("string", std::string("a\0b", 3))), {"a NUL byte"}},
      {"unterminated comment", valid + "<!-- never closed", {"unterminated comment"}},
      {"references nested too deep",
       nestedReferences(30),
       {"nested deeper than 64"},
       false,
       Operation::CreateInstance},
      {"unknown elements nested very deep",
       nestedUnknownElements(100000),
       {"unexpected element X in PROPERTY"}},
      {"unsupported method",
       request("GetClass", ""),
       {"unsupported intrinsic method \"GetClass\""},
       true},
      {"extrinsic method call",
       envelope("<SIMPLEREQ><METHODCALL NAME=\"Reboot\"/></SIMPLEREQ>"),
       {"extrinsic methods (METHODCALL) are not supported"},
       true},
      {"unknown parameter",
       request("GetInstance", std::string(kRuleName) +
                                  "<IPARAMVALUE NAME=\"Colour\"><VALUE>red</VALUE></IPARAMVALUE>"),
       {"unknown parameter \"Colour\" of GetInstance"},
       true},
      {"parameter of another operation",
       request("DeleteInstance",
               std::string(kRuleName) +
                   "<IPARAMVALUE NAME=\"LocalOnly\"><VALUE>TRUE</VALUE></IPARAMVALUE>"),
       {"unknown parameter \"LocalOnly\" of DeleteInstance"},
       true},
      {"required parameter missing",
       request("GetInstance", ""),
       {"the required parameter InstanceName of GetInstance is missing"},
       true},
      {"flag that is no boolean",
       request("GetInstance",
               std::string(kRuleName) +
                   "<IPARAMVALUE NAME=\"LocalOnly\"><VALUE>maybe</VALUE></IPARAMVALUE>"),
       {"boolean value \"maybe\" is neither TRUE nor FALSE", "IPARAMVALUE[LocalOnly]/VALUE"},
       true},
      {"no namespace path",
       envelope("<SIMPLEREQ><IMETHODCALL NAME=\"GetInstance\">" + std::string(kRuleName) +
                "</IMETHODCALL></SIMPLEREQ>"),
       {"expected LOCALNAMESPACEPATH, found IPARAMVALUE"},
       true},
  };
}

// Decodes the body and returns the text of the refusal; the decoded object is dropped. Only
// CIMXMLParseException is caught, so an exception of another type escapes and fails the calling
// test rather than passing for a proper refusal.
std::string messageOf(const MalformedCase& c, const DecodeLimits& limits = DecodeLimits()) {
  try {
    if (c.isRequest) {
      decodeRequest(c.body, limits);
    } else {
      // The namespace is the one the call would have been made in; the response bodies built here
      // do not name it.
      decodeResponse(c.op, c.body, "root/cimv2", limits);
    }
  } catch (const CIMXMLParseException& e) {
    // The conversion to std::string copies the text while the exception still exists.
    return e.what();
  }
  // Tests compare this text exactly to recognise success, so change it in all of them together. It
  // lacks the "CIM-XML: " prefix, which makes a case that decodes by mistake fail the prefix
  // check.
  return "(decoded without an error)";
}

// Runs the whole table under the default limits. The fragments of a case may appear in any order,
// as each is searched for from the start of the message.
TEST(MalformedInputTest, EachFaultIsNamedWithWhereItIs) {
  for (const MalformedCase& c : malformedCases()) {
    SCOPED_TRACE(c.what);
    const std::string message = messageOf(c);
    // Searching backwards from position 0 can only match at the very start, so this tests for the
    // prefix and not for its presence somewhere in the text.
    EXPECT_EQ(message.rfind("CIM-XML: ", 0), 0u) << message;
    for (const std::string& f : c.fragments)
      EXPECT_NE(message.find(f), std::string::npos) << message;
    // Matters most for the 2 MiB attribute and the 100000 nested elements: a message that quoted
    // the offending input or its full path would break this bound.
    EXPECT_LT(message.size(), 600u) << "a message should stay readable";
  }
}

// Both bodies are well formed, so size is the only ground for refusal. What envelope writes before
// its content already takes 117 bytes, more than the cap of 100. Both decoders are tried, since
// each takes the limits separately.
TEST(MalformedInputTest, BodyLargerThanTheCapIsRefusedBeforeParsing) {
  DecodeLimits limits;
  limits.maxBytes = 100;
  const MalformedCase response{"", instanceResponse(property("uint16", "5")), {}};
  EXPECT_NE(messageOf(response, limits).find("more than the 100 allowed"), std::string::npos);
  const MalformedCase req{"", request("GetInstance", kRuleName), {}, true};
  EXPECT_NE(messageOf(req, limits).find("more than the 100 allowed"), std::string::npos);
}

TEST(MalformedInputTest, CapsAreTheCallersToChoose) {
  // One level of reference puts the innermost INSTANCENAME at depth 9: accepted under the default
  // cap, and refused below with a cap of 8, one less than it needs.
  const MalformedCase deep{"", nestedReferences(1), {}, false, Operation::CreateInstance};
  EXPECT_EQ(messageOf(deep), "(decoded without an error)");
  DecodeLimits shallow;
  shallow.maxDepth = 8;
  EXPECT_NE(messageOf(deep, shallow).find("nested deeper than 8"), std::string::npos);
  DecodeLimits shortAttributes;
  // The cap is inclusive: the version attributes of CIM and MESSAGE are exactly 3 bytes ("2.0",
  // "1.0") and pass. The first to exceed it is the NAME of IMETHODRESPONSE, "GetInstance", which
  // gives the 11 bytes in the message.
  shortAttributes.maxAttributeBytes = 3;
  const MalformedCase named{"", instanceResponse(property("string", "x")), {}};
  EXPECT_NE(
      messageOf(named, shortAttributes).find("attribute NAME is 11 bytes, more than the 3 allowed"),
      std::string::npos);
}

// An embedded instance counts from the element that carries it, so nesting
// instances inside strings cannot get around the depth cap.
TEST(MalformedInputTest, EmbeddedInstancesCountTowardsTheDepthCap) {
  CIMInstance inst("Vantrel_Level");
  // Each pass puts the instance built so far into a property of a new one, so 20 passes give 21
  // instances. A level costs PROPERTY, VALUE and INSTANCE, 60 elements in all, and the message
  // layers around the outermost INSTANCE take the total past 64.
  for (int i = 0; i < 20; ++i) {
    CIMInstance outer("Vantrel_Level");
    outer.setProperty("Inner", CIMValue(inst));
    inst = outer;
  }
  OperationResponse r;
  r.op = Operation::GetInstance;
  r.instance = inst;
  const std::string body = encodeResponse(r);
  const MalformedCase c{"", body, {}};
  EXPECT_NE(messageOf(c).find("nested deeper than 64"), std::string::npos) << messageOf(c);
  DecodeLimits generous;
  // Decoding the same body under a higher cap shows that depth was the only reason for the refusal
  // above.
  generous.maxDepth = 200;
  EXPECT_EQ(messageOf(c, generous), "(decoded without an error)");
}

// The elements of an enumeration share their ancestors, and the depth check
// may count from one it measured for an earlier instance: the cap must fall
// where it falls for the deep instance alone, wherever it stands in the list.
CIMInstance instanceWithNestedPath(int levels) {
  // The innermost path has a plain string key, so with `levels` 0 no reference is written at all.
  CIMObjectPath path = CIMObjectPath(CIMName("Vantrel_Leaf")).addKey("Id", CIMValue("leaf"));
  // Builds from the inside out: each new path holds the previous one as the value of its key Next.
  for (int i = 0; i < levels; ++i) {
    path = CIMObjectPath(CIMName("Vantrel_Node")).addKey("Next", CIMValue(path));
  }
  CIMInstance instance("Vantrel_Node");
  instance.setProperty("Level", CIMValue(static_cast<UInt16>(levels)));
  // The nesting lies in the path alone; the properties stay flat, so `levels` changes only the
  // depth of the path's elements.
  instance.setPath(path);
  return instance;
}

// The smallest maxDepth that decodes EnumerateInstances of `instances`.
std::size_t smallestDepthCap(const std::vector<CIMInstance>& instances) {
  // Encodes the list once, then tries caps upwards from 1, so the first that decodes is the
  // smallest. Each refusal on the way must name the cap being tried, which keeps an unrelated
  // error from being counted as a depth limit.
  OperationResponse r;
  r.op = Operation::EnumerateInstances;
  for (const CIMInstance& i : instances) r.instances.push_back(i);
  const MalformedCase c{"", encodeResponse(r), {}, false, Operation::EnumerateInstances};
  for (std::size_t cap = 1; cap <= 200; ++cap) {
    DecodeLimits limits;
    limits.maxDepth = cap;
    const std::string message = messageOf(c, limits);
    if (message == "(decoded without an error)") return cap;
    EXPECT_NE(message.find("nested deeper than " + std::to_string(cap)), std::string::npos)
        << message;
  }
  // No cap up to 200 was enough. 0 is never tried, so it cannot be mistaken for a result.
  return 0;
}

TEST(MalformedInputTest, TheDepthCapHoldsForEveryInstanceOfAnEnumeration) {
  const CIMInstance shallow = instanceWithNestedPath(0);
  const CIMInstance deep = instanceWithNestedPath(6);
  // The reference value for the lists below. Six levels at three elements each should need 18 more
  // than the shallow instance, which also rules out the 0 of a failed search here.
  const std::size_t alone = smallestDepthCap({deep});
  // Each level of reference adds KEYBINDING, VALUE.REFERENCE and INSTANCENAME.
  EXPECT_EQ(alone, smallestDepthCap({shallow}) + 3 * 6);
  // The deep instance comes after a shallow one, then before, then between: a depth carried over
  // wrongly from a neighbour would shift the smallest cap in one of these orders.
  EXPECT_EQ(smallestDepthCap({shallow, deep}), alone);
  EXPECT_EQ(smallestDepthCap({deep, shallow, shallow}), alone);
  EXPECT_EQ(smallestDepthCap({shallow, shallow, deep, shallow}), alone);
  // With 2, 6 and 9 levels in one list the deepest alone decides, so the result must equal that of
  // the 9-level instance by itself.
  EXPECT_EQ(smallestDepthCap({instanceWithNestedPath(2), deep, instanceWithNestedPath(9)}),
            smallestDepthCap({instanceWithNestedPath(9)}));
}

}  // namespace
}  // namespace xml_test
