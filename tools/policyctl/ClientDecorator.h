#ifndef POLICYCTL_CLIENTDECORATOR_H
#define POLICYCTL_CLIENTDECORATOR_H

// The one seam between policyctl's commands and a test build of them: every
// client a command opens (embedded or over HTTP) can have its handle wrapped
// before use. The real main sets no decorator; a test main
// (tests/policyctl/KillPointMain.cc) sets one that counts operations and
// kills the process at a chosen one.

#include <functional>
#include <memory>

#include <vela/cim/CIMClient.h>
#include <vela/cim/CIMClientHandle.h>

namespace policyctl {

// Returns the handle to use instead of `opened`, normally one that forwards
// to it (transaction operations included). Requires: the result is not null.
using ClientDecorator =
    std::function<std::shared_ptr<cim::CIMClientHandle>(std::shared_ptr<cim::CIMClientHandle>)>;

// Makes every later openClient wrap its handle with `decorator` (an empty
// one: none). Call before runCommandLine; not synchronised. Under --hosts
// openClient runs in several threads at once: the decorator is then called
// concurrently, and must allow it.
void setClientDecorator(ClientDecorator decorator);

// A client on `url` in `nameSpace`, its handle passed through the decorator.
// Throws: what CIMClient's constructor throws.
std::unique_ptr<cim::CIMClient> openClient(
    const std::string& url, const cim::String& nameSpace,
    const cim::ClientOptions& options = cim::ClientOptions());

}  // namespace policyctl

#endif
