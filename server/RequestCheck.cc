/*
 * Decides what one CIM request is before anything runs it. checkRequest looks at the headers
 * alone, then at the body's bytes, then parses the body once, and last compares the headers with
 * the parsed head. The first check that fails gives the answer, so the order of the steps decides
 * which error a client sees when several things are wrong.
 */
#include "RequestCheck.h"

#include "Utf8Check.h"
#include "vela/cim/Exception.h"
#include "vela/cim/String.h"
#include "vela/cim/URL.h"

namespace vela {
namespace server {

namespace {

using cim::String;

bool sameIgnoringCase(const std::string& a, const std::string& b) {
  return String(a).equalsIgnoreCase(String(b));
}

std::string trimmed(const std::string& s) {
  const std::size_t begin = s.find_first_not_of(" \t");
  if (begin == std::string::npos) return std::string();
  return s.substr(begin, s.find_last_not_of(" \t") - begin + 1);
}

CheckedRequest reject(int status, const char* cimError, std::string detail) {
  return Rejection{status, cimError, std::move(detail)};
}

}  // namespace

CheckedRequest checkRequest(const CimHeaders& headers, const std::string& body,
                            const cim::xml::DecodeLimits& limits) {
  if (headers.cimProtocolVersion) {
    const std::string version = trimmed(*headers.cimProtocolVersion);
    // An absent header passes. "1.0" and "1" pass too, while "2.0" and "10" are refused: the dot
    // in the prefix keeps "10" out, and is why a bare "1" needs its own test.
    if (version.compare(0, 2, "1.") != 0 && version != "1") {
      return reject(501, "unsupported-protocol-version", "CIMProtocolVersion is not 1.x");
    }
  }
  if (!headers.cimOperation || !sameIgnoringCase(trimmed(*headers.cimOperation), "MethodCall")) {
    return reject(400, "unsupported-operation", "CIMOperation is not MethodCall");
  }
  if (!headers.cimMethod) return reject(400, "header-mismatch", "no CIMMethod header");
  if (!headers.cimObject) return reject(400, "header-mismatch", "no CIMObject header");
  // Trimming comes before decoding, so a blank written as %20 stays part of the value.
  const std::optional<std::string> method = cim::percentDecode(trimmed(*headers.cimMethod));
  const std::optional<std::string> object = cim::percentDecode(trimmed(*headers.cimObject));
  if (!method || !object) {
    return reject(400, "header-mismatch", "bad percent-escape in a CIM header");
  }

  const std::size_t notUtf8 = firstByteNotXmlUtf8(body);
  if (notUtf8 != std::string::npos) {
    return reject(400, "request-not-well-formed",
                  "byte " + std::to_string(notUtf8) +
                      " is not UTF-8, or a control character XML does not allow");
  }
  cim::xml::DecodedCall decoded;
  try {
    decoded = cim::xml::decodeCall(body, limits);
  } catch (const cim::xml::CIMXMLMalformedException& e) {
    return reject(400, "request-not-well-formed", e.what());
  } catch (const cim::Exception& e) {
    return reject(400, "request-not-valid", e.what());
  }
  const cim::xml::CallHead& head = decoded.head;
  // Made before decoded.kind is looked at, so a mismatched name is reported as such even when the
  // call is also invalid.
  if (!sameIgnoringCase(head.method, *method)) {
    return reject(400, "header-mismatch",
                  "CIMMethod \"" + *method + "\" but the body calls \"" + head.method + "\"");
  }
  // For an extrinsic call, CIMObject need only be present and decodable; its value is not
  // compared.
  if (head.intrinsic && !sameIgnoringCase(head.nameSpace, *object)) {
    return reject(
        400, "header-mismatch",
        "CIMObject \"" + *object + "\" but the body names namespace \"" + head.nameSpace + "\"");
  }
  switch (decoded.kind) {
    case cim::xml::DecodedCall::kOperation:
      return std::move(decoded.request);
    case cim::xml::DecodedCall::kGetClass:
      return ClassRequest{head.messageId, String(head.nameSpace), decoded.className};
    case cim::xml::DecodedCall::kUnserved:
      return UnservedMethod{head};
    case cim::xml::DecodedCall::kInvalid:
      // Falls through to the rejection below, which carries the decoder's own reason.
      break;
  }
  return reject(400, "request-not-valid", decoded.failure);
}

}  // namespace server
}  // namespace vela
