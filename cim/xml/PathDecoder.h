#ifndef VELA_CIM_XML_PATH_DECODER_H
#define VELA_CIM_XML_PATH_DECODER_H

#include <pugixml.hpp>

#include "vela/cim/CIMObjectPath.h"
#include "vela/cim/String.h"
#include "xml/DecodeContext.h"

namespace cim {
namespace xml {

// <INSTANCENAME CLASSNAME> with KEYBINDINGs in any order (kept in wire
// order), or none (a keyless path). The path has no namespace and no host.
// KEYVALUE VALUETYPE is "string" (the default), "boolean" or "numeric"; an
// optional TYPE gives the exact type and must fit the VALUETYPE; a numeric
// value without TYPE is CIMValue::untypedNumeric (a real64 when it has a
// fraction or exponent). A KEYBINDING may hold a VALUE.REFERENCE instead.
// Fails on unnamed key values and anything else unexpected.
CIMObjectPath decodeInstanceName(pugi::xml_node instanceName, const DecodeContext& ctx);

// A path the server returned: an INSTANCENAME, given the client's namespace.
CIMObjectPath decodeReturnedInstanceName(pugi::xml_node instanceName, const DecodeContext& ctx);

// <VALUE.REFERENCE> holding INSTANCEPATH (host and namespace),
// LOCALINSTANCEPATH (namespace) or INSTANCENAME (the client's namespace, see
// withClientNamespace). Fails on class references.
CIMObjectPath decodeValueReference(pugi::xml_node valueReference, const DecodeContext& ctx);

// An instance path in any of its forms (INSTANCEPATH, LOCALINSTANCEPATH,
// INSTANCENAME) or a class path in any of its (CLASSPATH, LOCALCLASSPATH,
// CLASSNAME: a path without keys); `isClass` tells which. Host and namespace
// are kept as given; a path without a namespace gets the client's.
CIMObjectPath decodePathForm(pugi::xml_node form, bool& isClass, const DecodeContext& ctx);

// <LOCALNAMESPACEPATH>: the NAMESPACE names joined by '/'.
String decodeLocalNamespacePath(pugi::xml_node localNamespacePath, const DecodeContext& ctx);

// Gives `path` the client's namespace when it arrived without one.
CIMObjectPath withClientNamespace(CIMObjectPath path, const DecodeContext& ctx);

}  // namespace xml
}  // namespace cim

#endif
