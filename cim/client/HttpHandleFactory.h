#ifndef VELA_CIM_CLIENT_HTTPHANDLEFACTORY_H
#define VELA_CIM_CLIENT_HTTPHANDLEFACTORY_H

// The one function of the HTTP transport that CIMClient calls; the transport
// defines it (cim/http).

#include <memory>

#include "vela/cim/CIMClient.h"

namespace cim {
namespace http {

// Returns a handle that sends CIM-XML operations to the CIMOM at `url`
// (http:// or https://).
// Throws: MalformedURLException for a URL it cannot use.
std::shared_ptr<CIMClientHandle> makeHttpHandle(const String& url, const ClientOptions& options);

}  // namespace http
}  // namespace cim

#endif
