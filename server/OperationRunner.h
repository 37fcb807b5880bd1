#ifndef VELA_SERVER_OPERATIONRUNNER_H
#define VELA_SERVER_OPERATIONRUNNER_H

// Runs one decoded CIM operation on a repository handle.

#include "vela/cim/CIMClientHandle.h"
#include "xml/CIMXMLCodec.h"

namespace vela {
namespace server {

// Returns the response to `request` as run on `repository`: its result, or
// an ERROR carrying the CIMException's code and description. Any other
// failure of the repository becomes CIM_ERR_FAILED with its message.
// The paths an association operation returns are made full: the request's
// namespace when they name none, and this server's host name.
// Never throws.
cim::xml::OperationResponse runOperation(cim::CIMClientHandle& repository,
                                         const cim::xml::OperationRequest& request);

}  // namespace server
}  // namespace vela

#endif
