// What the server answers to requests that break the rules of a CIM
// operation request, sent as raw HTTP: the status and CIMError header of
// each, and that a correct request next to them is served.

#include <gtest/gtest.h>
#include <httplib.h>
#include <pugixml.hpp>

#include <string>

#include "ServerFixture.h"
#include "xml/CIMXMLCodec.h"

namespace {

using vela::test::RunningServer;

std::string enumerateNamesBody(const std::string& ns = "root/cimv2") {
  cim::xml::OperationRequest request;
  request.op = cim::xml::Operation::EnumerateInstanceNames;
  request.messageId = "42";
  request.nameSpace = cim::String(ns);
  request.className = "Vantrel_UnitaryComputerSystem";
  return cim::xml::encodeRequest(request);
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at == std::string::npos) throw std::logic_error("no " + from);
  return text.replace(at, from.size(), to);
}

const char kMethodCall[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?><CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\">"
    "<MESSAGE ID=\"7\" PROTOCOLVERSION=\"1.0\"><SIMPLEREQ><METHODCALL NAME=\"Reboot\">"
    "<LOCALINSTANCEPATH><LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/><NAMESPACE NAME=\"cimv2\"/>"
    "</LOCALNAMESPACEPATH><INSTANCENAME CLASSNAME=\"X\"/></LOCALINSTANCEPATH></METHODCALL>"
    "</SIMPLEREQ></MESSAGE></CIM>";

struct Case {
  const char* what;
  httplib::Headers headers;
  std::string body;
  int status;
  const char* cimError;  // "" when none is expected
  int cimCode = 0;       // a 200 carrying this CIM-XML ERROR code
};

httplib::Headers standard(const char* method = "EnumerateInstanceNames",
                          const char* object = "root%2Fcimv2") {
  return {{"CIMOperation", "MethodCall"}, {"CIMMethod", method}, {"CIMObject", object}};
}

httplib::Headers without(httplib::Headers headers, const char* name) {
  headers.erase(name);
  return headers;
}

httplib::Headers with(httplib::Headers headers, const char* name, const char* value) {
  headers.erase(name);
  headers.emplace(name, value);
  return headers;
}

std::vector<Case> cases() {
  const std::string body = enumerateNamesBody();
  return {
      {"a correct request", standard(), body, 200, ""},
      {"CIMObject not percent-encoded", standard("EnumerateInstanceNames", "root/cimv2"), body, 200,
       ""},
      {"CIMObject in other case", standard("EnumerateInstanceNames", "ROOT%2FCIMV2"), body, 200,
       ""},
      {"CIMMethod in other case", standard("enumerateinstancenames"), body, 200, ""},
      {"CIMProtocolVersion 1.0", with(standard(), "CIMProtocolVersion", "1.0"), body, 200, ""},
      {"CIMProtocolVersion 2.0", with(standard(), "CIMProtocolVersion", "2.0"), body, 501,
       "unsupported-protocol-version"},
      {"no CIMOperation", without(standard(), "CIMOperation"), body, 400, "unsupported-operation"},
      {"CIMOperation MethodResponse", with(standard(), "CIMOperation", "MethodResponse"), body, 400,
       "unsupported-operation"},
      {"no CIMMethod", without(standard(), "CIMMethod"), body, 400, "header-mismatch"},
      {"CIMMethod of another operation", standard("GetInstance"), body, 400, "header-mismatch"},
      {"no CIMObject", without(standard(), "CIMObject"), body, 400, "header-mismatch"},
      {"CIMObject of another namespace", standard("EnumerateInstanceNames", "root%2Fother"), body,
       400, "header-mismatch"},
      {"CIMObject with a bad escape", standard("EnumerateInstanceNames", "root%2"), body, 400,
       "header-mismatch"},
      {"not XML", standard(), "EnumerateInstanceNames please", 400, "request-not-well-formed"},
      {"truncated XML", standard(), body.substr(0, body.size() / 2), 400,
       "request-not-well-formed"},
      {"XML that is not CIM", standard(), "<?xml version=\"1.0\"?><html><body/></html>", 400,
       "request-not-valid"},
      {"a call without its class name", standard(),
       replaced(body, "<CLASSNAME NAME=\"Vantrel_UnitaryComputerSystem\"/>", ""), 400,
       "request-not-valid"},
      {"an entity declaration", standard(),
       replaced(body, "<CIM ", "<!DOCTYPE CIM [<!ENTITY e \"x\">]><CIM "), 400,
       "request-not-valid"},
      {"a method that is not served", standard("DeleteClass"),
       replaced(body, "NAME=\"EnumerateInstanceNames\"", "NAME=\"DeleteClass\""), 200, "",
       cim::CIM_ERR_NOT_SUPPORTED},
      {"an extrinsic method call", standard("Reboot"), kMethodCall, 200, "",
       cim::CIM_ERR_NOT_SUPPORTED},
  };
}

TEST(RequestCheckTest, EachBrokenRuleHasItsStatusAndCimError) {
  RunningServer running;
  httplib::Client client("127.0.0.1", running.port());
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.what);
    const httplib::Result result =
        client.Post("/cimom", c.headers, c.body, "application/xml; charset=\"utf-8\"");
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(result->status, c.status);
    EXPECT_EQ(result->get_header_value("CIMError"), c.cimError);
    if (c.cimCode != 0) {
      pugi::xml_document reply;
      ASSERT_TRUE(reply.load_string(result->body.c_str())) << result->body;
      EXPECT_EQ(reply.select_node("//ERROR").node().attribute("CODE").as_int(), c.cimCode)
          << result->body;
    } else if (c.status == 200) {
      EXPECT_EQ(result->get_header_value("CIMOperation"), "MethodResponse");
      EXPECT_EQ(result->get_header_value("Content-Type"), "application/xml; charset=\"utf-8\"");
      const cim::xml::OperationResponse response = cim::xml::decodeResponse(
          cim::xml::Operation::EnumerateInstanceNames, result->body, "root/cimv2");
      EXPECT_FALSE(response.isError);
      EXPECT_EQ(response.messageId, "42");
    } else {
      EXPECT_EQ(result->body, "");
    }
  }
}

TEST(RequestCheckTest, RequestLargerThanTheLimitIs413) {
  vela::server::CimServerOptions options;
  options.maxRequestBytes = 1000;
  RunningServer running(options);
  httplib::Client client("127.0.0.1", running.port());
  const std::string body = enumerateNamesBody();
  ASSERT_LT(body.size(), 1000u);
  const std::string padded = replaced(body, "<CIM ", "<!--" + std::string(1000, 'x') + "--><CIM ");
  const httplib::Result big = client.Post("/cimom", standard(), padded, "application/xml");
  ASSERT_TRUE(big);
  EXPECT_EQ(big->status, 413);
  const httplib::Result small = client.Post("/cimom", standard(), body, "application/xml");
  ASSERT_TRUE(small);
  EXPECT_EQ(small->status, 200);
}

TEST(RequestCheckTest, OnlyPostToCimomIsServed) {
  RunningServer running;
  httplib::Client client("127.0.0.1", running.port());
  const httplib::Result elsewhere =
      client.Post("/other", standard(), enumerateNamesBody(), "application/xml");
  ASSERT_TRUE(elsewhere);
  EXPECT_EQ(elsewhere->status, 404);
  const httplib::Result get = client.Get("/cimom");
  ASSERT_TRUE(get);
  EXPECT_NE(get->status, 200);
}

}  // namespace
