// Fuzzes the server's decoding of a request body: each input is one body,
// decoded once into its head and its call, as the server decodes it. Bytes
// that are not a call must be refused with CIMXMLParseException; any other
// exception escapes and is a finding.
//
// What decodes is answered as the server answers it where the codec writes
// the reply (not-supported, GetClass's error), and an operation is encoded
// again with encodeRequest (which may refuse only with
// CIMXMLEncodeException) and decoded again: a request the server accepts,
// relayed by this project's client, must be accepted again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "vela/cim/Exception.h"
#include "xml/CIMXMLCodec.h"

namespace {

void reencode(const cim::xml::OperationRequest& decoded) {
  std::string body;
  try {
    body = cim::xml::encodeRequest(decoded);
  } catch (const cim::xml::CIMXMLEncodeException&) {
    return;  // Holds something CIM-XML cannot carry the way this encoder writes it.
  }
  try {
    cim::xml::decodeRequest(body);
  } catch (const cim::CIMXMLParseException&) {
    std::abort();  // The decoder refuses what the encoder wrote.
  }
}

void answer(const cim::xml::DecodedCall& call) {
  try {
    switch (call.kind) {
      case cim::xml::DecodedCall::kOperation:
        reencode(call.request);
        break;
      case cim::xml::DecodedCall::kGetClass:
        cim::xml::encodeGetClassError(call.head.messageId, cim::CIM_ERR_NOT_FOUND, "not declared");
        break;
      case cim::xml::DecodedCall::kUnserved:
        cim::xml::encodeNotSupported(call.head);
        break;
      case cim::xml::DecodedCall::kInvalid:
        break;
    }
  } catch (const cim::xml::CIMXMLEncodeException&) {
    // A head XML cannot carry back; the server answers without a body.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  cim::xml::DecodedCall call;
  try {
    call = cim::xml::decodeCall(body);
  } catch (const cim::CIMXMLParseException&) {
    return 0;
  }
  answer(call);
  return 0;
}
