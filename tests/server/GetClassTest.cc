// GetClass, for clients that read a class before they write an instance:
// every property with its type (references with their class), Key marked,
// inherited properties included, and NOT_FOUND for an undeclared class.

#include <gtest/gtest.h>
#include <httplib.h>
#include <pugixml.hpp>

#include <string>

#include "ServerFixture.h"
#include "TemporaryDirectory.h"

namespace {

using vela::test::RunningServer;
using vela_test::TemporaryDirectory;

std::string getClassBody(const std::string& className) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\" ?><CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\">"
         "<MESSAGE ID=\"9\" PROTOCOLVERSION=\"1.0\"><SIMPLEREQ><IMETHODCALL NAME=\"GetClass\">"
         "<LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/><NAMESPACE NAME=\"cimv2\"/>"
         "</LOCALNAMESPACEPATH><IPARAMVALUE NAME=\"ClassName\"><CLASSNAME NAME=\"" +
         className +
         "\"/></IPARAMVALUE><IPARAMVALUE NAME=\"LocalOnly\"><VALUE>FALSE</VALUE></IPARAMVALUE>"
         "</IMETHODCALL></SIMPLEREQ></MESSAGE></CIM>";
}

// "name:TYPE-or-REFERENCECLASS[:key]" for each property of the reply's class.
std::string properties(const pugi::xml_node klass) {
  std::string text;
  for (pugi::xml_node p : klass.children()) {
    const std::string element = p.name();
    if (element.rfind("PROPERTY", 0) != 0) continue;
    text += std::string(p.attribute("NAME").value()) + ":";
    text += element == "PROPERTY.REFERENCE"
                ? std::string("ref ") + p.attribute("REFERENCECLASS").value()
                : std::string(p.attribute("TYPE").value());
    if (element == "PROPERTY.ARRAY") text += "[]";
    for (pugi::xml_node q : p.children("QUALIFIER")) {
      if (std::string(q.attribute("NAME").value()) == "Key") text += ":key";
    }
    text += " ";
  }
  return text;
}

pugi::xml_node response(pugi::xml_document& doc, const std::string& body) {
  EXPECT_TRUE(doc.load_string(body.c_str())) << body;
  return doc.child("CIM").child("MESSAGE").child("SIMPLERSP").child("IMETHODRESPONSE");
}

class GetClassTest : public ::testing::Test {
 protected:
  std::string post(RunningServer& server, const std::string& className) {
    httplib::Client client("127.0.0.1", server.port());
    const httplib::Result result = client.Post(
        "/cimom",
        {{"CIMOperation", "MethodCall"}, {"CIMMethod", "GetClass"}, {"CIMObject", "root%2Fcimv2"}},
        getClassBody(className), "application/xml");
    EXPECT_TRUE(result);
    if (!result) return "";
    EXPECT_EQ(result->status, 200);
    return result->body;
  }
};

TEST_F(GetClassTest, PropertiesWithTypesAndKeys) {
  RunningServer running;
  pugi::xml_document doc;
  pugi::xml_node method = response(doc, post(running, "vantrel_praxetpolicyconditioninpolicyrule"));
  EXPECT_STREQ(method.attribute("NAME").value(), "GetClass");
  const pugi::xml_node klass = method.child("IRETURNVALUE").child("CLASS");
  EXPECT_STREQ(klass.attribute("NAME").value(), "Vantrel_PraxetPolicyConditionInPolicyRule");
  EXPECT_STREQ(klass.child("QUALIFIER").attribute("NAME").value(), "Association");
  EXPECT_EQ(properties(klass),
            "GroupComponent:ref Vantrel_PraxetPolicyRule:key "
            "PartComponent:ref Vantrel_PraxetPolicyCondition:key "
            "GroupNumber:uint16 ConditionNegated:boolean ");
  EXPECT_STREQ(doc.child("CIM").child("MESSAGE").attribute("ID").value(), "9");
}

TEST_F(GetClassTest, InheritedPropertiesComeFirstAndOverridesOnce) {
  TemporaryDirectory dir;
  const std::string mof =
      dir.write("classes.mof",
                "class Base { [Key] string Id; string Note; uint32 Counts[]; };\n"
                "class Derived : Base { string Note; sint64 Extra; };\n");
  vela::server::CimServerOptions options;
  options.repositoryUrl = "memory:?mof=" + mof;
  RunningServer running(options);
  pugi::xml_document doc;
  const pugi::xml_node klass =
      response(doc, post(running, "Derived")).child("IRETURNVALUE").child("CLASS");
  EXPECT_STREQ(klass.attribute("SUPERCLASS").value(), "Base");
  EXPECT_EQ(properties(klass), "Id:string:key Counts:uint32[] Note:string Extra:sint64 ");
}

TEST_F(GetClassTest, UndeclaredClassIsNotFound) {
  RunningServer running;
  pugi::xml_document doc;
  const pugi::xml_node error = response(doc, post(running, "Vantrel_NoSuchClass")).child("ERROR");
  EXPECT_STREQ(error.attribute("CODE").value(), "6");
  EXPECT_NE(std::string(error.attribute("DESCRIPTION").value()).find("Vantrel_NoSuchClass"),
            std::string::npos);
}

}  // namespace
