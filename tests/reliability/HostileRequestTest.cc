// Requests a hostile or broken client sends, one per connection: each gets
// its proper HTTP or CIM-XML error, the server's memory stays bounded, and a
// well-behaved client is served after every one of them.

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

#include "HostileServer.h"
#include "RawHttp.h"
#include "Records.h"
#include "xml/CIMXMLCodec.h"

namespace reliability_test {
namespace {

// The well-formed body that other cases damage or send under wrong headers. A case passes another
// ns when body and CIMObject are to agree on a namespace that is not served.
std::string enumerateNamesBody(const std::string& ns = "root/cimv2") {
  cim::xml::OperationRequest request;
  request.op = cim::xml::Operation::EnumerateInstanceNames;
  request.messageId = "11";
  request.nameSpace = cim::String(ns);
  request.className = kRecordClass;
  return cim::xml::encodeRequest(request);
}

std::string createBody(const std::string& payload) {
  cim::xml::OperationRequest request;
  request.op = cim::xml::Operation::CreateInstance;
  request.messageId = "12";
  request.nameSpace = "root/cimv2";
  request.instance = cim::CIMInstance(kRecordClass);
  request.instance.setProperty("Id", cim::CIMValue(cim::String("hostile")));
  request.instance.setProperty("Payload", cim::CIMValue(cim::String("PAYLOAD")));
  std::string body = cim::xml::encodeRequest(request);
  // The payload goes in after encoding, as raw bytes, so the encoder cannot escape or reject it.
  // The search is case-sensitive and so passes over the property name Payload; the 7 is the length
  // of the placeholder.
  return body.replace(body.find("PAYLOAD"), 7, payload);
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  // Throwing keeps a case from quietly sending the unchanged request when the encoder's output
  // does not hold the text. Only the first occurrence is replaced.
  if (at == std::string::npos) throw std::logic_error("no " + from + " in " + text);
  return text.replace(at, from.size(), to);
}

// The body of an EnumerateInstanceNames whose ClassName holds `depth`
// nested elements.
std::string deeplyNestedBody(std::size_t depth) {
  std::string open, close;
  for (std::size_t i = 0; i < depth; ++i) {
    open += "<VALUE.ARRAY>";
    close += "</VALUE.ARRAY>";
  }
  const std::string className = "<CLASSNAME NAME=\"Vela_Record\"/>";
  // A depth of 2 gives two opening VALUE.ARRAY tags, the CLASSNAME and two closing tags, so the
  // XML stays well-formed. The literal must match what the encoder writes, or replaced throws.
  return replaced(enumerateNamesBody(), className, open + className + close);
}

std::string withDoctype(const std::string& body, const std::string& doctype) {
  return replaced(body, "<CIM ", doctype + "<CIM ");
}

// Each entity from b on holds the one before it ten times, so g would expand to a million copies
// of a. The request body refers to none of them, so the expected 400 is for the declarations
// alone.
const char kBillionLaughs[] =
    "<!DOCTYPE CIM [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
    "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
    "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
    "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\"><!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">"
    "]>";
// Holds a zero byte, so a string made from it needs the explicit length sizeof - 1, or it would
// end there. With the closing blank line it is not merely an unfinished head.
const char kNotHttp[] = "\x16\x03\x01\x02\x00\x01\x00\xff\xfe\r\n\r\n";
const char kExternalEntity[] = "<!DOCTYPE CIM [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>";

// One row of the table, filled by position in cases(). A cimCode of 0 with status 200 means that
// no ERROR element is expected, which errorCodeOf reports as -1.
struct RequestCase {
  const char* what;
  std::string request;  // the bytes sent
  int status;
  const char* cimError;  // the CIMError header expected; "" for none
  int cimCode;           // for a 200: the CIM-XML ERROR code expected
};

// The CODE of the reply's ERROR element; -1 without one.
int errorCodeOf(const std::string& body) {
  pugi::xml_document document;
  // A body that does not parse counts as having no ERROR, and an ERROR without a CODE also gives
  // -1.
  if (!document.load_buffer(body.data(), body.size())) return -1;
  const pugi::xpath_node error = document.select_node("//ERROR");
  return error ? error.node().attribute("CODE").as_int(-1) : -1;
}

// Holds one server for the whole table, so that harm done by one request can show in the ones
// after it. The header helpers start from a correct set with valid credentials.
class HostileRequestTest : public ::testing::Test {
 protected:
  HeaderList cim(const std::string& method, const std::string& object = "root%2Fcimv2") const {
    return {{"Authorization", server.authorization()},
            {"Content-Type", "application/xml; charset=\"utf-8\""},
            {"CIMOperation", "MethodCall"},
            {"CIMMethod", method},
            {"CIMObject", object}};
  }
  // Names are compared exactly, case included, and a name that is not found leaves the headers
  // complete. The loop must stop after the erase, which invalidates the iterator.
  HeaderList cimWithout(const std::string& method, const std::string& name) const {
    HeaderList headers = cim(method);
    for (auto it = headers.begin(); it != headers.end(); ++it) {
      if (it->first == name) {
        headers.erase(it);
        break;
      }
    }
    return headers;
  }
  // Appends without replacing, so a name that cim() already sets would be sent twice; to change
  // one, take it out with cimWithout first.
  HeaderList cimWith(const std::string& method, const std::string& name,
                     const std::string& value) const {
    HeaderList headers = cim(method);
    headers.emplace_back(name, value);
    return headers;
  }
  std::string post(const HeaderList& headers, const std::string& body,
                   const std::string& target = "/cimom") const {
    return requestBytes("POST", target, headers, body);
  }

  std::vector<RequestCase> cases() const {
    const std::string names = enumerateNamesBody();
    const HeaderList enumerate = cim("EnumerateInstanceNames");
    std::string manyHeaders;
    // Each line is under 100 bytes, so it is the sum, about 1.95 million bytes, that is too large
    // and not a single line.
    for (int i = 0; i < 20000; ++i)
      manyHeaders += "X-Filler-" + std::to_string(i) + ": " + std::string(80, 'f') + "\r\n";
    std::string chunkedTooLarge;
    // Chunk sizes are hexadecimal: 10000 is 65536 bytes. With the 1 MiB cap the loop runs for sent
    // = 0 to 2097152, which is 33 chunks or 2162688 bytes. No Content-Length goes with them, so
    // the server learns the size only by reading.
    for (std::size_t sent = 0; sent <= 2 * kRequestCap; sent += 0x10000) {
      chunkedTooLarge += "10000\r\n" + std::string(0x10000, 'x') + "\r\n";
    }
    chunkedTooLarge += "0\r\n\r\n";
    HeaderList chunked = enumerate;
    chunked.emplace_back("Transfer-Encoding", "chunked");
    HeaderList announcedTooLarge = enumerate;
    // Announces 2 MiB while the body stays empty, so the 413 has to come from the head alone.
    // requestBytes adds no second length when it finds this one.
    announcedTooLarge.emplace_back("Content-Length", std::to_string(2 * kRequestCap));
    HeaderList wrongPassword = cimWithout("EnumerateInstanceNames", "Authorization");
    wrongPassword.emplace_back("Authorization", basicAuthorization(kAdmin, "guessed-wrong"));
    // NAME is Wipe, as in the CIMMethod header sent with it, so the two agree and no header
    // mismatch is expected.
    const std::string extrinsic =
        "<?xml version=\"1.0\" encoding=\"utf-8\" ?><CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\">"
        "<MESSAGE ID=\"13\" PROTOCOLVERSION=\"1.0\"><SIMPLEREQ><METHODCALL NAME=\"Wipe\">"
        "<LOCALINSTANCEPATH><LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/>"
        "<NAMESPACE NAME=\"cimv2\"/></LOCALNAMESPACEPATH><INSTANCENAME CLASSNAME=\"Vela_Record\">"
        "<KEYBINDING NAME=\"Id\"><KEYVALUE>x</KEYVALUE></KEYBINDING></INSTANCENAME>"
        "</LOCALINSTANCEPATH></METHODCALL></SIMPLEREQ></MESSAGE></CIM>";
    // Where only the header names another method or namespace, the row expects 400
    // header-mismatch; where header and body change together, as for DeleteClass or root/secret,
    // they agree and the row expects a 200 with an ERROR code. The filler headers go in at the
    // first blank line, which ends the head: they bring their own line ends, and the extra one
    // closes the head again. The gzip prefix has an explicit length since it holds a zero byte.
    return {
        {"a well-formed request (for contrast)", post(enumerate, names), 200, "", 0},
        {"a header line of 64 KiB",
         post(cimWith("EnumerateInstanceNames", "X-Long", std::string(64 * 1024, 'h')), names), 431,
         "", 0},
        {"20000 header lines (2 MiB)",
         replaced(post(enumerate, names), "\r\n\r\n", "\r\n" + manyHeaders + "\r\n"), 431, "", 0},
        {"a request target of 16 KiB", post(enumerate, names, "/cimom?" + std::string(16384, 'q')),
         414, "", 0},
        {"a Content-Length above the cap (body not sent)",
         requestBytes("POST", "/cimom", announcedTooLarge, ""), 413, "", 0},
        {"a chunked body above the cap", post(chunked, chunkedTooLarge), 413, "", 0},
        {"a gzip-compressed body",
         post(cimWith("EnumerateInstanceNames", "Content-Encoding", "gzip"),
              std::string("\x1f\x8b\x08\x00", 4) + std::string(64, 'z')),
         415, "", 0},
        {"invalid UTF-8 in a value", post(cim("CreateInstance"), createBody("bad \xC3\x28 \xFF")),
         400, "request-not-well-formed", 0},
        {"nested entity declarations", post(enumerate, withDoctype(names, kBillionLaughs)), 400,
         "request-not-valid", 0},
        {"an external entity", post(enumerate, withDoctype(names, kExternalEntity)), 400,
         "request-not-valid", 0},
        {"20000 nested elements", post(enumerate, deeplyNestedBody(20000)), 400,
         "request-not-valid", 0},
        {"no CIMOperation header",
         post(cimWithout("EnumerateInstanceNames", "CIMOperation"), names), 400,
         "unsupported-operation", 0},
        {"no CIMMethod header", post(cimWithout("EnumerateInstanceNames", "CIMMethod"), names), 400,
         "header-mismatch", 0},
        {"CIMMethod naming another operation", post(cim("DeleteInstance"), names), 400,
         "header-mismatch", 0},
        {"CIMObject naming another namespace",
         post(cim("EnumerateInstanceNames", "root%2Fsecret"), names), 400, "header-mismatch", 0},
        {"CIMProtocolVersion 2.0",
         post(cimWith("EnumerateInstanceNames", "CIMProtocolVersion", "2.0"), names), 501,
         "unsupported-protocol-version", 0},
        {"GET on /cimom", requestBytes("GET", "/cimom", enumerate, ""), 405, "", 0},
        {"PUT on /cimom", requestBytes("PUT", "/cimom", enumerate, names), 405, "", 0},
        {"M-POST on /cimom", requestBytes("M-POST", "/cimom", enumerate, names), 501, "", 0},
        {"POST to another path", post(enumerate, names, "/cimom/../../etc/passwd"), 404, "", 0},
        {"an intrinsic method the server does not serve",
         post(cim("DeleteClass"),
              replaced(names, "NAME=\"EnumerateInstanceNames\"", "NAME=\"DeleteClass\"")),
         200, "", 7},
        {"an extrinsic method call", post(cim("Wipe"), extrinsic), 200, "", 7},
        {"a namespace the server does not serve",
         post(cim("EnumerateInstanceNames", "root%2Fsecret"), enumerateNamesBody("root/secret")),
         200, "", 3},
        {"a namespace climbing out of the served one",
         post(cim("EnumerateInstanceNames", "root%2Fcimv2%2F..%2F..%2Fetc"),
              enumerateNamesBody("root/cimv2/../../etc")),
         200, "", 3},
        {"no credentials", post(cimWithout("EnumerateInstanceNames", "Authorization"), names), 401,
         "", 0},
        {"a wrong password", post(wrongPassword, names), 401, "", 0},
        {"bytes that are not HTTP", std::string(kNotHttp, sizeof kNotHttp - 1), 400, "", 0},
    };
  }

  HostileServer server;
};

// "413", "400 request-not-valid", "200 CIM error 7": what the table shows.
std::string answerOf(const HttpMessage& reply) {
  std::string answer = std::to_string(reply.status());
  if (!reply.header("CIMError").empty()) answer += " CIMError: " + reply.header("CIMError");
  const int code = reply.status() == 200 ? errorCodeOf(reply.content()) : -1;
  if (code >= 0) answer += " CIM-XML ERROR " + std::to_string(code);
  return answer;
}

TEST_F(HostileRequestTest, EachGetsItsErrorAndTheServerGoesOnServing) {
  // A first served request comes before the memory baseline, so what is set up on first use is not
  // counted as growth.
  ASSERT_EQ(server.serveNormalClient(), "");
  const long residentBefore = residentKiB();
  for (const RequestCase& c : cases()) {
    SCOPED_TRACE(c.what);
    HttpMessage reply;
    ASSERT_TRUE(exchange(server.port(), c.request, reply)) << "no answer";
    std::cout << std::left << std::setw(50) << c.what << answerOf(reply) << "\n";
    EXPECT_EQ(reply.status(), c.status) << reply.head;
    EXPECT_EQ(reply.header("CIMError"), c.cimError) << reply.head;
    if (c.status == 200) {
      EXPECT_EQ(errorCodeOf(reply.content()), c.cimCode == 0 ? -1 : c.cimCode) << reply.content();
    }
    if (c.status == 401) {
      EXPECT_NE(reply.header("WWW-Authenticate"), "") << reply.head;
    }
    if (c.status == 405) {
      EXPECT_EQ(reply.header("Allow"), "POST") << reply.head;
    }
    // A usual passwd file, which two rows name, has a line starting with this text; the namespace
    // root/cimv2 does not match it.
    EXPECT_EQ(reply.content().find("root:"), std::string::npos) << "a file leaked";
    EXPECT_EQ(server.serveNormalClient(), "");
  }
  const long residentAfter = residentKiB();
  std::cout << "VmRSS " << residentBefore << " KiB before, " << residentAfter << " KiB after\n";
  EXPECT_LT(residentAfter - residentBefore, kResidentGrowthBoundKiB);
}

}  // namespace
}  // namespace reliability_test
