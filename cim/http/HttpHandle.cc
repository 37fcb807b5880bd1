#include "http/HttpHandle.h"

#include "http/Url.h"
#include "vela/cim/Exception.h"

namespace cim {
namespace http {

std::shared_ptr<CIMClientHandle> makeHttpHandle(const String& url, const ClientOptions&) {
  const Url parsed = parseUrl(url.toStdString());
  throw TransportException(TransportException::CONNECTION,
                           "CIM-XML over HTTP is not available in this build (" +
                               parsed.redacted() + ")");
}

}  // namespace http
}  // namespace cim
