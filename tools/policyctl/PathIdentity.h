#ifndef POLICYCTL_PATHIDENTITY_H
#define POLICYCTL_PATHIDENTITY_H

#include <string>

#include <vela/cim/CIMObjectPath.h>
#include <vela/cim/String.h>

namespace policyctl {

// A text that names the instance `path` refers to, so that paths can be
// compared, sorted and looked up as paths: two paths have the same identity
// exactly when they name the same instance as a CIMOM sees it.
//
// - The host is ignored: servers put their own name, or none, into the
//   references they return.
// - An empty namespace stands for `clientNameSpace` (a reference the wire
//   gave without one); namespaces compare ignoring case.
// - Class names and key names compare ignoring case; the order of the keys
//   does not matter.
// - Key values compare by type and value: strings case-sensitively, every
//   integer type by its number (a server may give a key's number without
//   its exact type), references recursively by their own identity, anything
//   else by its type and text.
//
// Unlike CIMObjectPath::equals, an empty namespace does not match every
// namespace but only the client's: a reference into another namespace never
// names an instance of this one. The null path has an identity of its own.
std::string pathIdentity(const cim::CIMObjectPath& path, const cim::String& clientNameSpace);

// pathIdentity(a) == pathIdentity(b).
bool samePath(const cim::CIMObjectPath& a, const cim::CIMObjectPath& b,
              const cim::String& clientNameSpace);

}  // namespace policyctl

#endif
