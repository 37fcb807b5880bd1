// Writes the initial corpus of the CIM-XML harnesses with the codec's own
// encoders: one response and one request per operation, an error response,
// and messages whose instances hold every value type, arrays, references in
// each of their three forms and an embedded instance. Requests are whole
// HTTP requests as a client sends them: CIM headers (the namespace
// percent-encoded or not), Content-Length or chunked framing, Basic
// credentials right or wrong, Expect: 100-continue after empty lines, GetClass
// and an extrinsic method call, and two requests kept alive on one
// connection.
//
// Usage: fuzz_corpus_writer DIR
// Writes DIR/response/*.xml and DIR/request/*.http (the directories must
// exist). The committed corpus is this output minimised with -merge=1.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>

#include "vela/cim/CIMDateTime.h"
#include "vela/cim/CIMInstance.h"
#include "vela/cim/CIMObjectPath.h"
#include "vela/cim/CIMValue.h"
#include "xml/CIMXMLCodec.h"

using namespace cim;
using cim::xml::Operation;

namespace {

// The same namespace as kEncodedNameSpace, here with its raw slash; requests use one or the other
// in the CIMObject header.
const char* const kNameSpace = "root/fuzz";

// One key each of string, integer and boolean type. The quotes inside the name force escaping
// wherever the key is written. No namespace or host is set, so callers can add them.
CIMObjectPath rulePath() {
  CIMObjectPath path("Ex_Rule");
  path.addKey("Name", CIMValue(String("rule \"one\"")));
  path.addKey("Slot", CIMValue(UInt16(7)));
  path.addKey("Enabled", CIMValue(true));
  return path;
}

// A path whose key is a reference to another path in another namespace on
// another host: the three reference forms appear in one message.
CIMObjectPath linkPath() {
  // Each rulePath() call builds a path of its own, so the namespace set here does not reach the
  // other two.
  CIMObjectPath local = rulePath();
  local.setNameSpace("root/other");
  CIMObjectPath remote = rulePath();
  remote.setNameSpace("root/far").setHost("cimom.example");
  CIMObjectPath link("Ex_Link");
  // Left has neither namespace nor host, Middle has a namespace only and Right has both; that
  // difference is what selects the three forms.
  link.addKey("Left", CIMValue(rulePath()));
  link.addKey("Middle", CIMValue(local));
  link.addKey("Right", CIMValue(remote));
  return link;
}

// Values sit at the edges of their types or need special treatment in XML, so a single instance
// takes the codec through many branches.
CIMInstance ruleInstance() {
  CIMInstance inner("Ex_Detail");
  inner.setProperty("Text", CIMValue(String("a <b> & \"c\"")));
  CIMInstance rule("Ex_Rule");
  // The escaper must turn every blank at the ends, the tab and the line feed into a reference:
  // "&#32;&#32;rule&#9;with&#10;spaces&#32;&#32;".
  rule.setProperty("Name", CIMValue(String("  rule\twith\nspaces  ")));
  rule.setProperty("Slot", CIMValue(UInt16(7)));
  rule.setProperty("Enabled", CIMValue(true));
  rule.setProperty("Small", CIMValue(Int8(-128)));
  // The largest 64-bit unsigned value, 2^64 - 1, which does not fit a signed 64-bit integer.
  rule.setProperty("Big", CIMValue(UInt64(18446744073709551615ull)));
  // The lowest 64-bit signed value is written as a subtraction because 9223372036854775808 by
  // itself does not fit a long long literal.
  rule.setProperty("Offset", CIMValue(Int64(-9223372036854775807ll - 1)));
  rule.setProperty("Ratio", CIMValue(Real32(0.1f)));
  rule.setProperty("Weight", CIMValue(Real64(-2.5e-300)));
  // A character outside ASCII that takes three bytes in UTF-8.
  rule.setProperty("Letter", CIMValue(Char16(0x20AC)));
  // A timestamp on a leap day, 300 minutes behind UTC: the same instant in UTC is 04:59:59 on 1
  // March 2024, so converting it crosses a month end.
  rule.setProperty("When", CIMValue(CIMDateTime(String("20240229235959.123456-300"))));
  // The colon before the last three digits marks an interval: 1 day, 2 hours, 3 minutes, 4 seconds
  // and 5 microseconds.
  rule.setProperty("Every", CIMValue(CIMDateTime(String("00000001020304.000005:000"))));
  rule.setProperty("Label", CIMValue(String("caf\xc3\xa9")));
  rule.setProperty("Missing", CIMValue(CIMNULL));
  rule.setProperty("Codes", CIMValue(Array<UInt32>{1, 2, 4294967295u}));
  // The empty string stands between two others, so losing it would shift the last element.
  rule.setProperty("Names", CIMValue(Array<String>{String("a"), String(""), String("c")}));
  // Puts a reference that itself holds references inside an instance, so the forms of linkPath()
  // also occur nested in a property.
  rule.setProperty("Owner", CIMValue(linkPath()));
  rule.setProperty("Detail", CIMValue(inner));
  rule.setPath(rulePath());
  return rule;
}

// Binary mode keeps CR LF pairs and byte counts exactly as built, which Content-Length relies on.
// A file that could not be opened leaves the stream failed, so a directory that does not exist
// ends in this exception too.
void write(const std::string& file, const std::string& body) {
  std::ofstream out(file, std::ios::binary);
  out << body;
  if (!out) throw std::runtime_error("cannot write " + file);
}

void writeResponses(const std::string& dir) {
  using cim::xml::OperationResponse;
  auto response = [](Operation op) {
    OperationResponse r;
    r.op = op;
    r.messageId = "42";
    return r;
  };
  OperationResponse created = response(Operation::CreateInstance);
  created.path = linkPath();
  // encodeResponse needs no qualification: argument-dependent lookup finds it through the cim::xml
  // type of its argument.
  write(dir + "/create.xml", encodeResponse(created));
  OperationResponse got = response(Operation::GetInstance);
  got.instance = ruleInstance();
  write(dir + "/get.xml", encodeResponse(got));
  // Modify and delete set no result, so these two messages carry just the operation and the
  // message id.
  write(dir + "/modify.xml", encodeResponse(response(Operation::ModifyInstance)));
  write(dir + "/delete.xml", encodeResponse(response(Operation::DeleteInstance)));
  OperationResponse names = response(Operation::EnumerateInstanceNames);
  names.paths = {rulePath(), linkPath()};
  write(dir + "/enum-names.xml", encodeResponse(names));
  OperationResponse instances = response(Operation::EnumerateInstances);
  instances.instances = {ruleInstance()};
  write(dir + "/enum-instances.xml", encodeResponse(instances));
  OperationResponse error = response(Operation::GetInstance);
  error.isError = true;
  error.errorCode = 6;
  error.errorDescription = "no such instance: Ex_Rule.Name=\"x\"";
  write(dir + "/error.xml", encodeResponse(error));
}

enum class Framing { kLength, kChunked };

// `body` as the POST of `method` to /cimom. `extra` holds more header lines.
std::string httpRequest(const char* method, const std::string& body, Framing framing,
                        const std::string& cimObject, const std::string& extra = std::string()) {
  // The head stops after a complete header line, without the blank line that ends the headers.
  // `extra` must therefore be empty or end in CR LF itself, or the framing header would run into
  // it.
  std::string head =
      "POST /cimom HTTP/1.1\r\nHost: localhost:5988\r\n"
      "Content-Type: application/xml; charset=\"utf-8\"\r\n"
      "CIMOperation: MethodCall\r\nCIMMethod: " +
      std::string(method) + "\r\nCIMObject: " + cimObject + "\r\nCIMProtocolVersion: 1.0\r\n" +
      extra;
  // size() counts bytes, as Content-Length must; "caf\xc3\xa9" counts 5, not 4.
  if (framing == Framing::kLength) {
    return head + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  }
  // Two chunks make the reader join the body again, and the cut may fall inside a tag or a UTF-8
  // sequence. A body of 101 bytes gives chunks of 50 and 51, announced as "32" and "33". It needs
  // at least two bytes: a shorter one would make the first chunk empty, and a chunk of size 0 ends
  // the body.
  const std::size_t half = body.size() / 2;
  auto chunk = [](const std::string& bytes) {
    char size[32];
    // Chunk sizes are hexadecimal without a prefix and count only the data, not the CR LF that
    // follows it.
    std::snprintf(size, sizeof size, "%zx\r\n", bytes.size());
    return size + bytes + "\r\n";
  };
  return head + "Transfer-Encoding: chunked\r\n\r\n" + chunk(body.substr(0, half)) +
         chunk(body.substr(half)) + "0\r\n\r\n";
}

const char kGoodCredentials[] = "Authorization: Basic ZnV6ejpzZWNyZXQ=\r\n";   // fuzz:secret
// The scheme is in lower case here because HTTP compares scheme names ignoring case. Like the line
// above, it ends in CR LF so that it can be passed as `extra`.
const char kWrongCredentials[] = "Authorization: basic ZnV6ejp3cm9uZw==\r\n";  // fuzz:wrong
const char kEncodedNameSpace[] = "root%2Ffuzz";

// GetClass, which the server serves beside the six operations.
const char kGetClassBody[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\">"
    "<MESSAGE ID=\"3\" PROTOCOLVERSION=\"1.0\"><SIMPLEREQ><IMETHODCALL NAME=\"GetClass\">"
    "<LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/><NAMESPACE NAME=\"fuzz\"/></LOCALNAMESPACEPATH>"
    "<IPARAMVALUE NAME=\"ClassName\"><CLASSNAME NAME=\"Ex_Rule\"/></IPARAMVALUE>"
    "<IPARAMVALUE NAME=\"LocalOnly\"><VALUE>FALSE</VALUE></IPARAMVALUE>"
    "</IMETHODCALL></SIMPLEREQ></MESSAGE></CIM>\n";

// An extrinsic method call, which the server answers CIM_ERR_NOT_SUPPORTED.
const char kMethodCallBody[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\">"
    "<MESSAGE ID=\"4\" PROTOCOLVERSION=\"1.0\"><SIMPLEREQ><METHODCALL NAME=\"Reset\">"
    "<LOCALINSTANCEPATH><LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/><NAMESPACE NAME=\"fuzz\"/>"
    "</LOCALNAMESPACEPATH><INSTANCENAME CLASSNAME=\"Ex_Base\"><KEYBINDING NAME=\"Name\">"
    "<KEYVALUE VALUETYPE=\"string\">a</KEYVALUE></KEYBINDING></INSTANCENAME></LOCALINSTANCEPATH>"
    "<PARAMVALUE NAME=\"Force\" PARAMTYPE=\"boolean\"><VALUE>TRUE</VALUE></PARAMVALUE>"
    "</METHODCALL></SIMPLEREQ></MESSAGE></CIM>\n";

void writeRequests(const std::string& dir) {
  using cim::xml::OperationRequest;
  auto request = [](Operation op) {
    OperationRequest r;
    r.op = op;
    r.messageId = "7";
    r.nameSpace = kNameSpace;
    return r;
  };
  OperationRequest create = request(Operation::CreateInstance);
  create.instance = ruleInstance();
  // Kept in a variable because the last file sends the same body again as the first of its two
  // requests.
  const std::string createBody = encodeRequest(create);
  write(dir + "/create.http", httpRequest("CreateInstance", createBody, Framing::kLength,
                                          kEncodedNameSpace, kGoodCredentials));
  OperationRequest get = request(Operation::GetInstance);
  get.path = linkPath();
  get.localOnly = true;
  // The flag is set beside the list because an empty vector alone could not tell a list without
  // names from no list at all.
  get.hasPropertyList = true;
  get.propertyList = {String("Name"), String("Slot")};
  const std::string getBody = encodeRequest(get);
  write(dir + "/get-chunked.http",
        httpRequest("GetInstance", getBody, Framing::kChunked, kEncodedNameSpace));
  OperationRequest modify = request(Operation::ModifyInstance);
  // No path is set on the request itself; the instance brings the one that ruleInstance() gave it.
  modify.instance = ruleInstance();
  modify.includeQualifiers = true;
  write(dir + "/modify.http", httpRequest("ModifyInstance", encodeRequest(modify), Framing::kLength,
                                          kNameSpace, kWrongCredentials));
  OperationRequest remove = request(Operation::DeleteInstance);
  remove.path = rulePath();
  write(dir + "/delete.http",
        httpRequest("DeleteInstance", encodeRequest(remove), Framing::kLength, kNameSpace));
  OperationRequest names = request(Operation::EnumerateInstanceNames);
  names.className = "Ex_Rule";
  write(dir + "/enum-names.http", httpRequest("EnumerateInstanceNames", encodeRequest(names),
                                              Framing::kLength, kEncodedNameSpace));
  OperationRequest instances = request(Operation::EnumerateInstances);
  instances.className = "Ex_Rule";
  instances.deepInheritance = false;
  instances.includeClassOrigin = true;
  write(dir + "/enum-instances.http",
        httpRequest("EnumerateInstances", encodeRequest(instances), Framing::kChunked, kNameSpace));
  // The body is literal text because GetClass is not among the values of Operation, so there is no
  // OperationRequest to encode.
  write(dir + "/get-class.http",
        httpRequest("GetClass", kGetClassBody, Framing::kLength, kEncodedNameSpace));
  // HTTP/1.1 servers are expected to skip empty lines ahead of a request line, so the two CR LF
  // pairs come before the request and belong to no header.
  write(dir + "/extrinsic-expect-continue.http",
        "\r\n\r\n" + httpRequest("Reset", kMethodCallBody, Framing::kLength, kNameSpace,
                                 "Expect: 100-continue\r\n"));
  OperationRequest getCreated = request(Operation::GetInstance);
  getCreated.path = rulePath();
  // Nothing separates the two requests: the second starts right after the last body byte that the
  // first one's Content-Length counts, so a reader off by one byte would misread its request line.
  write(dir + "/create-then-get.http",
        httpRequest("CreateInstance", createBody, Framing::kLength, kNameSpace) +
            httpRequest("GetInstance", encodeRequest(getCreated), Framing::kLength, kNameSpace));
}

}  // namespace

// Exit status is 2 for wrong usage and 1 when encoding or writing throws. The first failure stops
// the run, and files written before it stay in place.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: fuzz_corpus_writer DIR\n";
    return 2;
  }
  try {
    writeResponses(std::string(argv[1]) + "/response");
    writeRequests(std::string(argv[1]) + "/request");
  } catch (const std::exception& e) {
    std::cerr << "fuzz_corpus_writer: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
