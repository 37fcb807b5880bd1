#ifndef VELA_CIM_HTTP_HTTPHANDLE_H
#define VELA_CIM_HTTP_HTTPHANDLE_H

#include <memory>

#include "vela/cim/CIMClient.h"
#include "vela/cim/CIMClientHandle.h"
#include "vela/cim/String.h"

namespace cim {
namespace http {

// Returns a handle that sends the CIM-XML operations to the CIMOM at `url`
// (http://[user[:password]@]host[:port][/] or https://...), with the
// connection settings of `options`. Connects on the first operation.
// Throws: MalformedURLException for a URL of neither form.
std::shared_ptr<CIMClientHandle> makeHttpHandle(const String& url, const ClientOptions& options);

}  // namespace http
}  // namespace cim

#endif
