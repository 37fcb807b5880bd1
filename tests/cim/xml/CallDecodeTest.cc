// decodeCall: one parse of a request body into its head and its call, for
// every kind of call a server meets; and the replies the codec writes for
// GetClass and for methods a server lacks, read back by pugixml.

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>

#include "vela/cim/CIMClass.h"
#include "vela/cim/MOFCompiler.h"
#include "xml/CIMXMLCodec.h"

namespace {

using cim::xml::DecodedCall;

// Wraps one call in the fixed outer elements of a request. The message ID is 42 in each body built
// here, which is the value the decoding test expects back in the head. The argument goes in as
// markup, unescaped, so it must be well-formed XML itself.
std::string envelope(const std::string& call) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\">"
         "<MESSAGE ID=\"42\" PROTOCOLVERSION=\"1.0\"><SIMPLEREQ>" +
         call + "</SIMPLEREQ></MESSAGE></CIM>";
}

// Builds an intrinsic call whose namespace is split over two NAMESPACE elements. The decoder has
// to join them with a slash, which is why the cases expect "root/cimv2". With empty parameters the
// call is still well-formed XML, which is how the cases for a missing class name are made.
std::string intrinsic(const std::string& name, const std::string& parameters) {
  return envelope("<IMETHODCALL NAME=\"" + name +
                  "\"><LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/><NAMESPACE NAME=\"cimv2\"/>"
                  "</LOCALNAMESPACEPATH>" +
                  parameters + "</IMETHODCALL>");
}

const std::string kClassName =
    "<IPARAMVALUE NAME=\"ClassName\"><CLASSNAME NAME=\"Ex_Thing\"/>"
    "</IPARAMVALUE>";

// One row of the table: a body, and the kind and head that decoding it must give. The text in
// `what` only labels a failure.
struct CallCase {
  const char* what;
  std::string body;
  DecodedCall::Kind kind;
  const char* method;
  bool intrinsic;
  const char* nameSpace;
};

// A call the server cannot carry out is still a result, not an exception. An unknown method gives
// kUnserved and a missing parameter gives kInvalid, and both keep the message ID and method a
// reply needs.
TEST(CallDecodeTest, EachKindOfCallIsDecodedWithItsHead) {
  const CallCase cases[] = {
      {"an operation", intrinsic("EnumerateInstanceNames", kClassName), DecodedCall::kOperation,
       "EnumerateInstanceNames", true, "root/cimv2"},
      {"GetClass", intrinsic("GetClass", kClassName), DecodedCall::kGetClass, "GetClass", true,
       "root/cimv2"},
      {"GetClass without its class name", intrinsic("GetClass", ""), DecodedCall::kInvalid,
       "GetClass", true, "root/cimv2"},
      {"an intrinsic method not decoded", intrinsic("DeleteClass", kClassName),
       DecodedCall::kUnserved, "DeleteClass", true, "root/cimv2"},
      {"an extrinsic method", envelope("<METHODCALL NAME=\"Reboot\"/>"), DecodedCall::kUnserved,
       "Reboot", false, ""},
      {"an operation without its main parameter", intrinsic("EnumerateInstanceNames", ""),
       DecodedCall::kInvalid, "EnumerateInstanceNames", true, "root/cimv2"},
  };
  for (const CallCase& c : cases) {
    SCOPED_TRACE(c.what);
    const DecodedCall decoded = cim::xml::decodeCall(c.body);
    EXPECT_EQ(decoded.kind, c.kind) << decoded.failure;
    EXPECT_EQ(decoded.head.messageId, "42");
    EXPECT_EQ(decoded.head.method, c.method);
    EXPECT_EQ(decoded.head.intrinsic, c.intrinsic);
    EXPECT_EQ(decoded.head.nameSpace, c.nameSpace);
    // Checks both directions at once: kInvalid must come with a reason, and no other kind may
    // carry one. An unserved method therefore has an empty failure text.
    EXPECT_EQ(decoded.failure.empty(), c.kind != DecodedCall::kInvalid) << decoded.failure;
    // The class name sits in a different place for each of the two decoded kinds: inside the
    // request for an operation, directly on the result for GetClass. The other kinds are not asked
    // for one.
    if (c.kind == DecodedCall::kOperation || c.kind == DecodedCall::kGetClass) {
      const cim::CIMName expected("Ex_Thing");
      EXPECT_EQ(c.kind == DecodedCall::kOperation ? decoded.request.className : decoded.className,
                expected);
    }
  }
}

TEST(CallDecodeTest, BytesThatAreNotXmlAreToldApartFromXmlThatIsNotACall) {
  const std::string body = intrinsic("EnumerateInstanceNames", kClassName);
  // Half of the body leaves elements open, so the XML parser itself must refuse it.
  EXPECT_THROW(cim::xml::decodeCall(body.substr(0, body.size() / 2)),
               cim::xml::CIMXMLMalformedException);
  EXPECT_THROW(cim::xml::decodeCall("EnumerateInstanceNames please"),
               cim::xml::CIMXMLMalformedException);
  // Three texts an XML parser can read but that are no valid call: another root element, a
  // document type declaration, and a method name starting with a digit. For the second, the text
  // before "<CIM " is cut off, because an XML declaration may stand only at the very start of a
  // document.
  const std::string notCalls[] = {
      "<?xml version=\"1.0\"?><html><body/></html>",
      "<!DOCTYPE CIM [<!ENTITY e \"x\">]>" + body.substr(body.find("<CIM ")),
      envelope("<IMETHODCALL NAME=\"9lives\"/>"),
  };
  for (const std::string& notCall : notCalls) {
    SCOPED_TRACE(notCall);
    // EXPECT_THROW with the general type would also accept a type derived from it. Hence the
    // explicit handlers, with the one for malformed XML first: it reports the wrong kind of
    // exception, while the empty one after it is the expected outcome.
    try {
      cim::xml::decodeCall(notCall);
      ADD_FAILURE() << "decoded";
    } catch (const cim::xml::CIMXMLMalformedException& e) {
      ADD_FAILURE() << "well-formed XML taken as malformed: " << e.what();
    } catch (const cim::CIMXMLParseException&) {
    }
  }
}

// The reply's ERROR CODE, and the NAME of its (I)METHODRESPONSE.
struct Reply {
  // Stays -1 when the reply cannot be parsed, and is also -1 when it has no ERROR code.
  int code = -1;
  std::string method;
  std::string element;
};

// Needs no checks along the path, because pugixml returns an empty node for a missing child and
// looking further in that gives empty nodes and names again. A reply of the wrong shape therefore
// fails the caller's comparisons instead of crashing.
Reply readReply(const std::string& body) {
  pugi::xml_document document;
  Reply reply;
  if (!document.load_string(body.c_str())) return reply;
  const pugi::xml_node response =
      document.child("CIM").child("MESSAGE").child("SIMPLERSP").first_child();
  reply.element = response.name();
  reply.method = response.attribute("NAME").value();
  reply.code = response.child("ERROR").attribute("CODE").as_int(-1);
  return reply;
}

TEST(CallDecodeTest, NotSupportedRepliesAreNamedAsTheCall) {
  // The same method name is used both times, so only the intrinsic flag can account for the
  // different response element.
  for (bool isIntrinsic : {true, false}) {
    cim::xml::CallHead call;
    call.messageId = "7";
    call.method = "Reboot";
    call.intrinsic = isIntrinsic;
    const Reply reply = readReply(cim::xml::encodeNotSupported(call));
    EXPECT_EQ(reply.element, isIntrinsic ? "IMETHODRESPONSE" : "METHODRESPONSE");
    EXPECT_EQ(reply.method, "Reboot");
    EXPECT_EQ(reply.code, cim::CIM_ERR_NOT_SUPPORTED);
  }
}

// Label is declared in both classes, so it shows how an override is listed: once, in the place the
// base gave it, but with Ex_Leaf as its origin. Name is inherited unchanged and keeps Ex_Base.
TEST(CallDecodeTest, AGetClassReplyListsTheChainsPropertiesOnceEach) {
  const cim::CIMClassArray classes =
      cim::compileMOF(
          "class Ex_Base { [Key] string Name; string Label; };\n"
          "class Ex_Leaf : Ex_Base { string Label; uint32 Size; };\n",
          "chain.mof")
          .classes;
  // An assertion that ends the test, since the next lines index both elements.
  ASSERT_EQ(classes.size(), 2u);
  const cim::CIMClass& base = classes[0];
  const cim::CIMClass& leaf = classes[1];
  // The chain runs from the root class to the one asked for; the CLASS element must then be named
  // after the last. The pointers refer into `classes`, which has to outlive this call.
  const std::string body = cim::xml::encodeGetClassResponse("3", {&base, &leaf});
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(body.c_str())) << body;
  const pugi::xml_node found = document.select_node("//CLASS").node();
  EXPECT_STREQ(found.attribute("NAME").value(), "Ex_Leaf");
  EXPECT_STREQ(found.attribute("SUPERCLASS").value(), "Ex_Base");
  std::string listed;
  for (pugi::xml_node p : found.children("PROPERTY")) {
    // One entry reads like "Name@Ex_Base[key] ". The mark is added when the property has a
    // QUALIFIER child of whatever name, so it also shows that Label and Size carry none.
    listed += std::string(p.attribute("NAME").value()) + "@" + p.attribute("CLASSORIGIN").value() +
              (p.child("QUALIFIER") ? "[key]" : "") + " ";
  }
  EXPECT_EQ(listed, "Name@Ex_Base[key] Label@Ex_Leaf Size@Ex_Leaf ");

  const Reply error = readReply(cim::xml::encodeGetClassError("3", cim::CIM_ERR_NOT_FOUND, "no"));
  EXPECT_EQ(error.method, "GetClass");
  EXPECT_EQ(error.code, cim::CIM_ERR_NOT_FOUND);
}

}  // namespace
