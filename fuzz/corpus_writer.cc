// Writes the initial corpus of the CIM-XML harnesses with the codec's own
// encoders: one response and one request per operation, an error response,
// and messages whose instances hold every value type, arrays, references in
// each of their three forms and an embedded instance.
//
// Usage: fuzz_corpus_writer DIR
// Writes DIR/response/*.xml and DIR/request/*.xml (the directories must
// exist). The committed corpus is this output minimised with -merge=1.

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

// The harnesses open their repository under this same name, so the requests written here address a
// namespace that declares the Ex_ classes.
const char* const kNameSpace = "root/fuzz";

// The keys cover a string, a number and a boolean, and the quotes inside Name must survive the
// encoding. The path has neither namespace nor host; linkPath adds those to its own copies.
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
  CIMObjectPath local = rulePath();
  local.setNameSpace("root/other");
  CIMObjectPath remote = rulePath();
  remote.setNameSpace("root/far").setHost("cimom.example");
  CIMObjectPath link("Ex_Link");
  // Left carries only a class and keys, Middle adds a namespace, and Right adds a namespace and a
  // host.
  link.addKey("Left", CIMValue(rulePath()));
  link.addKey("Middle", CIMValue(local));
  link.addKey("Right", CIMValue(remote));
  return link;
}

// Names and value types match what kSchema in the request harnesses declares for Ex_Rule, so a
// property changed here has to change there too. Most values sit at the edge of their type or are
// awkward to write as text.
CIMInstance ruleInstance() {
  CIMInstance inner("Ex_Detail");
  // Markup characters inside an instance that is itself carried within a property value exercise
  // the escaping at both levels.
  inner.setProperty("Text", CIMValue(String("a <b> & \"c\"")));
  CIMInstance rule("Ex_Rule");
  // Blanks at both ends, a tab and line breaks are what an XML reader may trim or normalise, so
  // they show whether white space is kept.
  rule.setProperty("Name", CIMValue(String("  rule\twith\nspaces  ")));
  rule.setProperty("Slot", CIMValue(UInt16(7)));
  rule.setProperty("Enabled", CIMValue(true));
  rule.setProperty("Small", CIMValue(Int8(-128)));
  rule.setProperty("Big", CIMValue(UInt64(18446744073709551615ull)));
  // The smallest Int64 is written as a subtraction because 9223372036854775808 does not fit a
  // signed long long, so negating that literal would not give it.
  rule.setProperty("Offset", CIMValue(Int64(-9223372036854775807ll - 1)));
  // 0.1 has no exact binary form, so the encoder has to choose how many digits to write. The
  // Weight below is far too small for a float and needs a real double.
  rule.setProperty("Ratio", CIMValue(Real32(0.1f)));
  rule.setProperty("Weight", CIMValue(Real64(-2.5e-300)));
  rule.setProperty("Letter", CIMValue(Char16(0x20AC)));
  // A timestamp on a leap day: 23:59:59.123456 on 29 February 2024 at 300 minutes behind UTC,
  // which is 04:59:59.123456 on 1 March in UTC.
  rule.setProperty("When", CIMValue(CIMDateTime(String("20240229235959.123456-300"))));
  // The colon in place of a sign marks an interval: 1 day, 2 hours, 3 minutes, 4 seconds and 5
  // microseconds.
  rule.setProperty("Every", CIMValue(CIMDateTime(String("00000001020304.000005:000"))));
  rule.setProperty("Label", CIMValue(String("caf\xc3\xa9")));
  rule.setProperty("Missing", CIMValue(CIMNULL));
  rule.setProperty("Codes", CIMValue(Array<UInt32>{1, 2, 4294967295u}));
  // The empty string stands between two others, so an element that is dropped would shift "c" to
  // index 1.
  rule.setProperty("Names", CIMValue(Array<String>{String("a"), String(""), String("c")}));
  rule.setProperty("Owner", CIMValue(linkPath()));
  rule.setProperty("Detail", CIMValue(inner));
  rule.setPath(rulePath());
  return rule;
}

// Binary mode keeps line ends as the encoder wrote them. A failed open leaves the stream in a
// failed state, so the test after the output also reports a directory that does not exist.
void write(const std::string& file, const std::string& body) {
  std::ofstream out(file, std::ios::binary);
  out << body;
  if (!out) throw std::runtime_error("cannot write " + file);
}

void writeResponses(const std::string& dir) {
  using cim::xml::OperationResponse;
  // Each response starts with only its operation and message id; the caller adds the result that
  // operation returns. Modify and delete add none.
  auto response = [](Operation op) {
    OperationResponse r;
    r.op = op;
    r.messageId = "42";
    return r;
  };
  OperationResponse created = response(Operation::CreateInstance);
  created.path = linkPath();
  write(dir + "/create.xml", encodeResponse(created));
  OperationResponse got = response(Operation::GetInstance);
  got.instance = ruleInstance();
  write(dir + "/get.xml", encodeResponse(got));
  write(dir + "/modify.xml", encodeResponse(response(Operation::ModifyInstance)));
  write(dir + "/delete.xml", encodeResponse(response(Operation::DeleteInstance)));
  OperationResponse names = response(Operation::EnumerateInstanceNames);
  names.paths = {rulePath(), linkPath()};
  write(dir + "/enum-names.xml", encodeResponse(names));
  OperationResponse instances = response(Operation::EnumerateInstances);
  instances.instances = {ruleInstance()};
  write(dir + "/enum-instances.xml", encodeResponse(instances));
  // The error answers GetInstance, as get.xml does, so the corpus holds both a result and a
  // failure for one operation.
  OperationResponse error = response(Operation::GetInstance);
  error.isError = true;
  error.errorCode = 6;
  error.errorDescription = "no such instance: Ex_Rule.Name=\"x\"";
  write(dir + "/error.xml", encodeResponse(error));
}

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
  write(dir + "/create.xml", encodeRequest(create));
  OperationRequest get = request(Operation::GetInstance);
  // The link's keys are references, so this request carries the three reference forms as well.
  get.path = linkPath();
  get.localOnly = true;
  get.hasPropertyList = true;
  get.propertyList = {String("Name"), String("Slot")};
  write(dir + "/get.xml", encodeRequest(get));
  OperationRequest modify = request(Operation::ModifyInstance);
  // No separate path is set: ruleInstance has already given the instance its own.
  modify.instance = ruleInstance();
  modify.includeQualifiers = true;
  write(dir + "/modify.xml", encodeRequest(modify));
  OperationRequest remove = request(Operation::DeleteInstance);
  remove.path = rulePath();
  write(dir + "/delete.xml", encodeRequest(remove));
  OperationRequest names = request(Operation::EnumerateInstanceNames);
  names.className = "Ex_Rule";
  write(dir + "/enum-names.xml", encodeRequest(names));
  OperationRequest instances = request(Operation::EnumerateInstances);
  instances.className = "Ex_Rule";
  instances.deepInheritance = false;
  instances.includeClassOrigin = true;
  write(dir + "/enum-instances.xml", encodeRequest(instances));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: fuzz_corpus_writer DIR\n";
    return 2;
  }
  try {
    // Responses come first, so a failure among the requests leaves the response files in place.
    // Exit status 2 means wrong usage, 1 a failed write or encoding.
    writeResponses(std::string(argv[1]) + "/response");
    writeRequests(std::string(argv[1]) + "/request");
  } catch (const std::exception& e) {
    std::cerr << "fuzz_corpus_writer: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
