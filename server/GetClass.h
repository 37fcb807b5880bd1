#ifndef VELA_SERVER_GETCLASS_H
#define VELA_SERVER_GETCLASS_H

// GetClass, served read-only beside the six instance operations: generic
// clients (wbemcli among them) fetch a class to learn the types of its
// properties before they create or modify an instance.

#include <pugixml.hpp>

#include <optional>
#include <string>

#include "vela/cim/CIMClass.h"
#include "vela/cim/String.h"

namespace vela {
namespace server {

struct ClassRequest {
  std::string messageId;
  cim::String nameSpace;
  cim::CIMName className;
};

// Returns the request of an IMETHODCALL named GetClass, or nothing when it
// has no ClassName parameter with a CLASSNAME NAME. The other parameters
// (LocalOnly, IncludeQualifiers, ...) are ignored: the reply always holds
// every property, inherited ones included, with only the Key qualifier.
std::optional<ClassRequest> decodeClassRequest(pugi::xml_node message, pugi::xml_node call,
                                               const cim::String& nameSpace);

// Returns the class of `classes` named `name` (ignoring case), or null.
const cim::CIMClass* findClass(const cim::CIMClassArray& classes, const cim::CIMName& name);

// Returns the response body holding `found`, with the properties of its
// superclasses in `classes` first. Requires: `found` is one of `classes`.
// Throws: CIMXMLEncodeException for a name XML cannot carry.
std::string encodeClassResponse(const ClassRequest& request, const cim::CIMClass& found,
                                const cim::CIMClassArray& classes);

// Returns a GetClass response carrying the ERROR `code`, `description`.
std::string encodeClassError(const ClassRequest& request, int code, const std::string& description);

}  // namespace server
}  // namespace vela

#endif
