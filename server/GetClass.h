#ifndef VELA_SERVER_GETCLASS_H
#define VELA_SERVER_GETCLASS_H

// GetClass, served read-only beside the six instance operations: generic
// clients (wbemcli among them) fetch a class to learn the types of its
// properties before they create or modify an instance.

#include <string>
#include <vector>

#include "vela/cim/CIMClass.h"
#include "vela/cim/String.h"

namespace vela {
namespace server {

// A GetClass call. Its other parameters (LocalOnly, IncludeQualifiers, ...)
// are ignored: the reply always holds every property, inherited ones
// included, with only the Key qualifier.
struct ClassRequest {
  std::string messageId;
  cim::String nameSpace;
  cim::CIMName className;
};

// Returns the class of `classes` named `name` (ignoring case), or null.
const cim::CIMClass* findClass(const cim::CIMClassArray& classes, const cim::CIMName& name);

// Returns `leaf` and its superclasses in `classes`, the root first. A
// missing superclass ends the chain; a loop cannot form (the repository
// declares superclasses first). Requires: `leaf` is one of `classes`.
std::vector<const cim::CIMClass*> lineage(const cim::CIMClassArray& classes,
                                          const cim::CIMClass& leaf);

}  // namespace server
}  // namespace vela

#endif
