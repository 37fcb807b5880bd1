#ifndef VELA_CIM_XML_PATH_ENCODER_H
#define VELA_CIM_XML_PATH_ENCODER_H

#include "vela/cim/CIMObjectPath.h"
#include "vela/cim/String.h"
#include "xml/XmlWriter.h"

namespace cim {
namespace xml {

// <LOCALNAMESPACEPATH> with one <NAMESPACE NAME=..> per '/'-separated
// segment of `nameSpace` ("root/cimv2": root, cimv2; empty segments skipped).
// Throws: CIMXMLEncodeException when `nameSpace` has no segment.
void writeLocalNamespacePath(XmlWriter& w, const String& nameSpace);

// <INSTANCENAME CLASSNAME=..> with one <KEYBINDING> per key, in key order;
// the path's namespace and host are not written (the operation's own
// namespace applies). String keys are VALUETYPE="string" without TYPE,
// booleans VALUETYPE="boolean"; numbers VALUETYPE="numeric" with the exact
// TYPE (none for an untyped numeric key); char16 and datetime keys
// VALUETYPE="string" with their TYPE; reference keys <VALUE.REFERENCE>.
// Throws: CIMXMLEncodeException for a null path, a path without a class, or
// a key that is NULL, an array or an embedded instance.
void writeInstanceName(XmlWriter& w, const CIMObjectPath& path);

// An instance path (or, with `isClass`, a class path: its keys unused) in
// the form its parts call for: INSTANCEPATH (CLASSPATH) with a host,
// LOCALINSTANCEPATH (LOCALCLASSPATH) with only a namespace, INSTANCENAME
// (CLASSNAME) with neither.
// Throws: as writeInstanceName; also for a host without a namespace.
void writePathForm(XmlWriter& w, const CIMObjectPath& path, bool isClass);

// <VALUE.REFERENCE> holding `ref` in the form OpenWBEM 4 clients write:
//   no namespace  -> INSTANCENAME
//   a namespace   -> LOCALINSTANCEPATH
//   a host        -> INSTANCEPATH (NAMESPACEPATH with HOST)
// Servers keep a reference in the form it arrived in and treat two forms as
// two different instances, so the form depends on the path alone and a path
// that went out once goes out the same way every time.
// Throws: as writeInstanceName; also for a host without a namespace.
void writeValueReference(XmlWriter& w, const CIMObjectPath& ref);

}  // namespace xml
}  // namespace cim

#endif
