// Fuzzes the client's CIM-XML response decoder. Each input is decoded as the
// response to every one of the six operations (all but the one it answers
// stop at the method name). A body that is not the response expected must be
// refused with CIMXMLParseException; any other exception escapes and is a
// finding.
//
// What decodes is rendered in full, encoded again with encodeResponse (which
// may refuse only with CIMXMLEncodeException) and decoded again: a response
// this client accepts, passed on by this project's server, must be accepted
// again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "vela/cim/CIMInstance.h"
#include "vela/cim/CIMObjectPath.h"
#include "vela/cim/Exception.h"
#include "xml/CIMXMLCodec.h"

namespace {

using cim::xml::Operation;

const Operation kOperations[] = {Operation::CreateInstance,
                                 Operation::GetInstance,
                                 Operation::ModifyInstance,
                                 Operation::DeleteInstance,
                                 Operation::EnumerateInstanceNames,
                                 Operation::EnumerateInstances,
                                 Operation::References,
                                 Operation::ReferenceNames,
                                 Operation::Associators,
                                 Operation::AssociatorNames};

const cim::String kClientNameSpace("root/fuzz");

// Keeps the renderings observable so that none is optimised away.
std::size_t g_renderedBytes = 0;

void render(const cim::CIMInstance& instance) {
  g_renderedBytes += instance.getPath().toString().length();
  for (const cim::CIMProperty& p : instance.getProperties()) {
    if (p.getValue()) g_renderedBytes += p.getValue().toString().length();
  }
}

void render(const cim::xml::OperationResponse& r) {
  g_renderedBytes += r.errorDescription.length() + r.path.toString().length();
  render(r.instance);
  for (const cim::CIMObjectPath& p : r.paths) g_renderedBytes += p.toString().length();
  for (const cim::CIMInstance& i : r.instances) render(i);
}

void reencode(const cim::xml::OperationResponse& decoded) {
  std::string body;
  try {
    body = cim::xml::encodeResponse(decoded);
  } catch (const cim::xml::CIMXMLEncodeException&) {
    return;  // Holds something CIM-XML cannot carry the way this encoder writes it.
  }
  try {
    cim::xml::decodeResponse(decoded.op, body, kClientNameSpace);
  } catch (const cim::CIMXMLParseException&) {
    std::abort();  // The decoder refuses what the encoder wrote.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  for (const Operation op : kOperations) {
    cim::xml::OperationResponse decoded;
    try {
      decoded = cim::xml::decodeResponse(op, body, kClientNameSpace);
    } catch (const cim::CIMXMLParseException&) {
      continue;  // Refused, as a body that is not this response must be.
    }
    render(decoded);
    reencode(decoded);
  }
  return 0;
}
