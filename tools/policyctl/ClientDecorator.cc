/*
 * Opens policyctl's clients and, when a process-wide decorator is set, rebuilds each one around
 * the handle the decorator returns.
 */
#include "ClientDecorator.h"

#include <utility>

namespace policyctl {
namespace {

// A function-local static is constructed on first use, so a decorator can be set even during
// static initialisation.
ClientDecorator& decorator() {
  static ClientDecorator theDecorator;
  return theDecorator;
}

}  // namespace

void setClientDecorator(ClientDecorator d) { decorator() = std::move(d); }

std::unique_ptr<cim::CIMClient> openClient(const std::string& url, const cim::String& nameSpace,
                                           const cim::ClientOptions& options) {
  std::unique_ptr<cim::CIMClient> client(new cim::CIMClient(url.c_str(), nameSpace, options));
  if (!decorator()) return client;
  // The decorated handle keeps the undecorated client, and so its handle,
  // alive.
  std::shared_ptr<cim::CIMClient> plain(std::move(client));
  // The aliasing constructor makes `opened` point at the handle while sharing ownership of
  // `plain`.
  std::shared_ptr<cim::CIMClientHandle> opened(plain, &plain->getHandle());
  return std::unique_ptr<cim::CIMClient>(new cim::CIMClient(decorator()(opened), nameSpace));
}

}  // namespace policyctl
