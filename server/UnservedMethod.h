#ifndef VELA_SERVER_UNSERVEDMETHOD_H
#define VELA_SERVER_UNSERVEDMETHOD_H

// A valid request for a method this server does not have: an intrinsic one
// other than the instance and association operations and GetClass, or any extrinsic
// (METHODCALL) one. A CIM server answers those as it answers any operation
// it lacks: a normal response carrying CIM_ERR_NOT_SUPPORTED, which a client
// tells apart from a request it got wrong (those are HTTP 400s).

#include <string>

namespace vela {
namespace server {

struct UnservedMethod {
  std::string messageId;
  std::string name;  // as called
  bool intrinsic = true;
};

// Returns the IMETHODRESPONSE (or METHODRESPONSE) named as the call,
// holding ERROR CODE="7".
std::string encodeNotSupported(const UnservedMethod& call);

}  // namespace server
}  // namespace vela

#endif
