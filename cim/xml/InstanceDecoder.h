#ifndef VELA_CIM_XML_INSTANCE_DECODER_H
#define VELA_CIM_XML_INSTANCE_DECODER_H

#include <pugixml.hpp>
#include <string_view>

#include "vela/cim/CIMInstance.h"
#include "xml/DecodeContext.h"

namespace cim {
namespace xml {

// <INSTANCE CLASSNAME> with PROPERTY, PROPERTY.ARRAY and PROPERTY.REFERENCE
// children in wire order. QUALIFIER elements and the PROPAGATED,
// CLASSORIGIN and xml:lang attributes are ignored. A property without a
// value element (its content may be whitespace) is NULL of its TYPE. A
// string with EmbeddedObject="instance" (or "object" holding an INSTANCE)
// is an embedded instance. The instance's path is left null.
CIMInstance decodeInstance(pugi::xml_node instance, const DecodeContext& ctx);

// <VALUE.NAMEDINSTANCE>: INSTANCENAME then INSTANCE; the instance remembers
// the path, which has the client's namespace.
CIMInstance decodeNamedInstance(pugi::xml_node namedInstance, const DecodeContext& ctx);

// The instance written as INSTANCE text in the VALUE element `value`.
// Parsed as a document of its own, under the same checks and limits (depth
// counts from `value`); errors name the path of `value` too.
CIMInstance decodeEmbeddedInstance(pugi::xml_node value, std::string_view text,
                                   const DecodeContext& ctx);

}  // namespace xml
}  // namespace cim

#endif
