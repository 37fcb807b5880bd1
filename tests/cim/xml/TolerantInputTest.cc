// What servers send that DSP0201 allows, or that is plain layout, decodes to
// the same objects as the tidy form: keys in any order, PROPAGATED,
// CLASSORIGIN and QUALIFIER content, booleans in any case, attributes
// separated by several spaces or line breaks, a start tag ending in " >",
// the XML declaration, comments, whitespace around numbers, a NULL written
// with whitespace content.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Describe.h"
#include "MessageBuilders.h"
#include "xml/CIMXMLCodec.h"

namespace xml_test {
namespace {

using namespace cim;
using namespace cim::xml;

// One row of the table below. The properties text is a fragment, not a document: the test hands it
// to instanceResponse, and the what text labels a failure.
struct TolerantCase {
  const char* what;
  std::string properties;  // inside INSTANCE CLASSNAME="C"
  std::string expected;    // describe() of the decoded instance
};

// Rows pair unusual input with the text its tidy form gives, so several share C{P=uint16:5} with
// the first one. Absent and empty stay apart: an array property without VALUE.ARRAY gives
// sint8[]:NULL, an empty VALUE.ARRAY gives string[]:[]. Numbers are trimmed and normalised, so
// 1.5E+3 becomes 1500 and 007 becomes 7. Embedded text is unescaped first, then becomes an
// instance if its root is INSTANCE; with a CLASS root the unescaped text stays a string value.
const std::vector<TolerantCase> kTolerant = {
    {"tidy form", property("uint16", "5"), "C{P=uint16:5}"},
    {"PROPAGATED and CLASSORIGIN",
     "<PROPERTY NAME=\"P\" CLASSORIGIN=\"Base\" PROPAGATED=\"true\" "
     "TYPE=\"uint16\"><VALUE>5</VALUE>"
     "</PROPERTY>",
     "C{P=uint16:5}"},
    {"attributes separated by several spaces and a line break",
     "<PROPERTY   NAME=\"P\"  \n\tTYPE=\"uint16\"  ><VALUE>5</VALUE></PROPERTY>", "C{P=uint16:5}"},
    {"QUALIFIER content ignored",
     "<PROPERTY NAME=\"P\" TYPE=\"uint16\"><QUALIFIER NAME=\"Key\" TYPE=\"boolean\">"
     "<VALUE>TRUE</VALUE></QUALIFIER><VALUE>5</VALUE></PROPERTY>",
     "C{P=uint16:5}"},
    {"QUALIFIER in the instance ignored",
     "<QUALIFIER NAME=\"Description\" TYPE=\"string\"><VALUE>x</VALUE></QUALIFIER>" +
         property("uint16", "5"),
     "C{P=uint16:5}"},
    {"whitespace around a number", property("sint32", "\n  -12 \t"), "C{P=sint32:-12}"},
    {"plus sign", property("uint8", "+7"), "C{P=uint8:7}"},
    {"leading zeros", property("uint16", "007"), "C{P=uint16:7}"},
    {"boolean in lower case", property("boolean", "true"), "C{P=boolean:true}"},
    {"boolean in mixed case", property("boolean", " False "), "C{P=boolean:false}"},
    {"real with exponent", property("real64", "1.5E+3"), "C{P=real64:1500}"},
    {"type name in upper case", property("UINT16", "5"), "C{P=uint16:5}"},
    {"NULL with a line break as content", "<PROPERTY NAME=\"P\"  TYPE=\"string\">\n</PROPERTY>",
     "C{P=string:NULL}"},
    {"NULL as an empty element", "<PROPERTY NAME=\"P\" TYPE=\"uint32\"/>", "C{P=uint32:NULL}"},
    {"NULL array", "<PROPERTY.ARRAY NAME=\"P\" TYPE=\"sint8\">\n</PROPERTY.ARRAY>",
     "C{P=sint8[]:NULL}"},
    {"array with layout",
     "<PROPERTY.ARRAY NAME=\"P\" TYPE=\"uint8\" ARRAYSIZE=\"2\">\n<VALUE.ARRAY>\n<VALUE>1</VALUE>\n"
     "<VALUE>2</VALUE>\n</VALUE.ARRAY>\n</PROPERTY.ARRAY>",
     "C{P=uint8[]:[1,2]}"},
    {"empty array", "<PROPERTY.ARRAY NAME=\"P\" TYPE=\"string\"><VALUE.ARRAY/></PROPERTY.ARRAY>",
     "C{P=string[]:[]}"},
    {"a comment between properties", property("uint16", "5") + "<!-- a <PROPERTY> & note -->",
     "C{P=uint16:5}"},
    {"NULL reference",
     "<PROPERTY.REFERENCE NAME=\"R\" REFERENCECLASS=\"X\">\n</PROPERTY.REFERENCE>",
     "C{R=reference:NULL}"},
    {"EmbeddedObject=\"object\" holding an instance",
     "<PROPERTY NAME=\"P\" TYPE=\"string\" EmbeddedObject=\"object\"><VALUE>&lt;INSTANCE "
     "CLASSNAME=&quot;E&quot;&gt;&lt;PROPERTY NAME=&quot;Q&quot; TYPE=&quot;uint8&quot;&gt;"
     "&lt;VALUE&gt;1&lt;/VALUE&gt;&lt;/PROPERTY&gt;&lt;/INSTANCE&gt;</VALUE></PROPERTY>",
     "C{P=instance:(E{Q=uint8:1})}"},
    {"EMBEDDEDOBJECT spelling, embedded instance in a CDATA section",
     "<PROPERTY NAME=\"P\" TYPE=\"string\" EMBEDDEDOBJECT=\"instance\"><VALUE><![CDATA[<?xml "
     "version=\"1.0\"?><INSTANCE CLASSNAME=\"E\"></INSTANCE>]]></VALUE></PROPERTY>",
     "C{P=instance:(E{})}"},
    {"EmbeddedObject=\"object\" holding a class stays a string",
     "<PROPERTY NAME=\"P\" TYPE=\"string\" EmbeddedObject=\"object\"><VALUE>&lt;CLASS "
     "NAME=&quot;K&quot;/&gt;</VALUE></PROPERTY>",
     "C{P=string:\"<CLASS NAME=\"K\"/>\"}"},
};

// Decodes one GetInstance reply per row. Since describe renders the instance as one line of text,
// name, type, array form and value are compared together.
TEST(TolerantInputTest, LayoutAndUnmodelledParts) {
  for (const TolerantCase& c : kTolerant) {
    SCOPED_TRACE(c.what);
    const OperationResponse r =
        decodeResponse(Operation::GetInstance, instanceResponse(c.properties), "root/cimv2");
    EXPECT_EQ(describe(r.instance), c.expected);
  }
}

// Covers what surrounds the payload. DeleteInstance suits this because a good reply carries no
// object, leaving isError as the result to check. The first body has an empty IMETHODRESPONSE, the
// second an IRETURNVALUE holding just a line break, and both mean success.
TEST(TolerantInputTest, EnvelopeVariants) {
  const std::vector<std::string> bodies = {
      // No XML declaration, single quotes, later minor versions, a processing
      // instruction, CR LF line ends, and the method name in another case.
      "<CIM CIMVERSION='2.0' DTDVERSION='2.4'>\r\n<MESSAGE ID='7' PROTOCOLVERSION='1.4'>\r\n"
      "<?note anything?><SIMPLERSP><IMETHODRESPONSE NAME='deleteinstance'/></SIMPLERSP>\r\n"
      "</MESSAGE></CIM>\r\n",
      "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<!-- from a proxy -->\n" +
          response("DeleteInstance", "<IRETURNVALUE>\n</IRETURNVALUE>") + "\n\n",
  };
  for (const std::string& body : bodies) {
    SCOPED_TRACE(body);
    // The first body answers with deleteinstance for this operation, so the method name has to
    // match without regard to case.
    const OperationResponse r = decodeResponse(Operation::DeleteInstance, body, "root/cimv2");
    EXPECT_FALSE(r.isError);
  }
}

// Decoding has to keep the keys in document order, since the described text lists Z, b, A, r, t,
// while comparing two paths must not depend on that order.
TEST(TolerantInputTest, KeysInAnyOrderAndEveryValueType) {
  // VALUETYPE numeric without TYPE stays numeric for the integer -3 but becomes real64 for 2.5; an
  // added TYPE gives the exact type, here uint8:9. The blanks around -3 are dropped.
  const std::string body = pathResponse(
      "<KEYBINDING NAME=\"Z\"><KEYVALUE VALUETYPE=\"numeric\">  -3 </KEYVALUE></KEYBINDING>"
      "<KEYBINDING NAME=\"b\"><KEYVALUE VALUETYPE=\"boolean\">true</KEYVALUE></KEYBINDING>"
      "<KEYBINDING NAME=\"A\"><KEYVALUE>no VALUETYPE is a string</KEYVALUE></KEYBINDING>"
      "<KEYBINDING NAME=\"r\"><KEYVALUE VALUETYPE=\"numeric\">2.5</KEYVALUE></KEYBINDING>"
      "<KEYBINDING NAME=\"t\"><KEYVALUE VALUETYPE=\"numeric\" TYPE=\"uint8\">9</KEYVALUE>"
      "</KEYBINDING>");
  const CIMObjectPath p = decodeResponse(Operation::CreateInstance, body, "root/cimv2").path;
  EXPECT_EQ(describe(p),
            "/root/cimv2:C{Z=numeric:-3;b=boolean:true;A=string:\"no VALUETYPE is a string\";"
            "r=real64:2.5;t=uint8:9}");
  // An untyped numeric key equals the same number of any integer type.
  CIMObjectPath typed{CIMName("C")};
  // The same five keys in another order: t, A, r, b, Z. This path is given no namespace, though p
  // describes as /root/cimv2:C, and equality is still expected.
  typed.addKey("t", CIMValue(UInt8(9)));
  typed.addKey("A", CIMValue("no VALUETYPE is a string"));
  typed.addKey("r", CIMValue(2.5));
  typed.addKey("b", CIMValue(true));
  // Int16(-3) meets the key decoded as numeric:-3, the one pair here that needs the cross-type
  // rule; the other four keys have the same type on both sides.
  typed.addKey("Z", CIMValue(Int16(-3)));
  EXPECT_TRUE(p.equals(typed));
}

// A server may give a reference's host and namespace; both are kept.
TEST(TolerantInputTest, ReferenceInEachForm) {
  const std::string name =
      "<INSTANCENAME CLASSNAME=\"X\"><KEYBINDING NAME=\"k\"><KEYVALUE>v"
      "</KEYVALUE></KEYBINDING></INSTANCENAME>";
  const std::string ns = "<LOCALNAMESPACEPATH><NAMESPACE NAME=\"interop\"/></LOCALNAMESPACEPATH>";
  struct Form {
    const char* what;
    std::string xml;
    const char* described;
  };
  // The bare INSTANCENAME carries no namespace and takes root/cimv2 from the decodeResponse
  // argument. The other two name interop, which has to win over that argument, and INSTANCEPATH
  // also keeps the host with its port, giving //cimom:5989/interop.
  const Form forms[] = {
      {"INSTANCENAME", name, "/root/cimv2:X{k=string:\"v\"}"},
      {"LOCALINSTANCEPATH", "<LOCALINSTANCEPATH>" + ns + name + "</LOCALINSTANCEPATH>",
       "/interop:X{k=string:\"v\"}"},
      {"INSTANCEPATH",
       "<INSTANCEPATH><NAMESPACEPATH><HOST>cimom:5989</HOST>" + ns + "</NAMESPACEPATH>" + name +
           "</INSTANCEPATH>",
       "//cimom:5989/interop:X{k=string:\"v\"}"},
  };
  for (const Form& f : forms) {
    SCOPED_TRACE(f.what);
    const OperationResponse r =
        decodeResponse(Operation::GetInstance,
                       instanceResponse("<PROPERTY.REFERENCE NAME=\"R\"><VALUE.REFERENCE>" + f.xml +
                                        "</VALUE.REFERENCE></PROPERTY.REFERENCE>"),
                       "root/cimv2");
    EXPECT_EQ(describe(r.instance.getPropertyValue("R")),
              std::string("reference:(") + f.described + ")");
  }
}

// A request that leaves a flag out means the DSP0200 default: LocalOnly
// true for GetInstance and EnumerateInstances, IncludeQualifiers true for
// ModifyInstance, DeepInheritance true, the rest false, no property list.
TEST(TolerantInputTest, OmittedFlagsTakeTheirDefaults) {
  // The parameters are kept minimal: a class name here, and below a named instance without keys or
  // properties, so the flags described for them can come from defaults alone.
  const std::string className =
      "<IPARAMVALUE NAME=\"ClassName\"><CLASSNAME NAME=\"C\"/></IPARAMVALUE>";
  const std::string named =
      "<IPARAMVALUE NAME=\"ModifiedInstance\"><VALUE.NAMEDINSTANCE><INSTANCENAME CLASSNAME=\"C\"/>"
      "<INSTANCE CLASSNAME=\"C\"/></VALUE.NAMEDINSTANCE></IPARAMVALUE>";
  // A PropertyList parameter that is present but holds no value counts as no list: the row using
  // it expects pl=none, as if it were left out.
  const std::string nullList = "<IPARAMVALUE NAME=\"PropertyList\"/>";
  struct DefaultCase {
    std::string body;
    const char* described;
  };
  // The first row expects lo=1 by default. The last sends localonly as false and expects lo=0, so
  // an explicit value replaces the default, and both method and parameter names match in another
  // case.
  const DefaultCase cases[] = {
      {request("GetInstance", kRuleName),
       "GetInstance id=1 ns=root/cimv2 /:C{k=string:\"v\"} lo=1 iq=0 ico=0 pl=none"},
      {request("EnumerateInstances", className + nullList),
       "EnumerateInstances id=1 ns=root/cimv2 C deep=1 lo=1 iq=0 ico=0 pl=none"},
      {request("ModifyInstance", named),
       "ModifyInstance id=1 ns=root/cimv2 C{} at /:C{} iq=1 pl=none"},
      {request("getinstance",
               std::string(kRuleName) +
                   "<IPARAMVALUE NAME=\"localonly\"><VALUE>false</VALUE></IPARAMVALUE>"),
       "GetInstance id=1 ns=root/cimv2 /:C{k=string:\"v\"} lo=0 iq=0 ico=0 pl=none"},
  };
  for (const DefaultCase& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(describe(decodeRequest(c.body)), c.described);
  }
}

}  // namespace
}  // namespace xml_test
