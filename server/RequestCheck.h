#ifndef VELA_SERVER_REQUESTCHECK_H
#define VELA_SERVER_REQUESTCHECK_H

// The checks a CIM server makes on a CIM operation request before running
// it (DSP0200): headers against the body, then the body itself.

#include <optional>
#include <string>
#include <variant>

#include "GetClass.h"
#include "xml/CIMXMLCodec.h"

namespace vela {
namespace server {

// The CIM headers of one request, as received; absent ones are empty.
struct CimHeaders {
  std::optional<std::string> cimOperation;
  std::optional<std::string> cimMethod;
  std::optional<std::string> cimObject;
  std::optional<std::string> cimProtocolVersion;
};

// A request the server rejects without running it: the HTTP status, the
// CIMError header's value, and a text for the server's log.
struct Rejection {
  int status = 400;
  std::string cimError;
  std::string detail;
};

// A valid call of a method this server does not have: an intrinsic one
// other than the instance and association operations and GetClass, or any
// extrinsic (METHODCALL) one. A CIM server answers those as it answers any
// operation it lacks: a normal response carrying CIM_ERR_NOT_SUPPORTED,
// which a client tells apart from a request it got wrong (those are 400s).
struct UnservedMethod {
  cim::xml::CallHead call;
};

// What a request turned out to be: one of the instance or association operations, a
// GetClass, a method the server does not have, or a request it refuses.
using CheckedRequest =
    std::variant<cim::xml::OperationRequest, ClassRequest, UnservedMethod, Rejection>;

// Checks and decodes one request, parsing its body once. The rejections:
//   501 unsupported-protocol-version  CIMProtocolVersion is not 1.x
//   400 unsupported-operation   CIMOperation is not MethodCall
//   400 header-mismatch         CIMMethod or CIMObject missing, or not the
//                               body's IMETHODCALL NAME (ignoring case) or
//                               namespace (percent-decoded, ignoring case);
//                               for a METHODCALL, CIMMethod not its NAME
// A valid call of an extrinsic method, or of an intrinsic method neither one
// of the instance or association operations nor GetClass, is an UnservedMethod.
//   400 request-not-well-formed the body is not well-formed XML (not UTF-8,
//                               or holding a control character XML forbids,
//                               among the reasons)
//   400 request-not-valid       well-formed, but not a valid CIM-XML request
CheckedRequest checkRequest(const CimHeaders& headers, const std::string& body,
                            const cim::xml::DecodeLimits& limits);

}  // namespace server
}  // namespace vela

#endif
