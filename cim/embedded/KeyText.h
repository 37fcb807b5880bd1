#ifndef VELA_CIM_EMBEDDED_KEYTEXT_H
#define VELA_CIM_EMBEDDED_KEYTEXT_H

// The lookup keys of the repository: names folded so that lookups ignore
// case, and one byte string per instance path so that two paths that address
// the same instance give the same string.

#include <string>

#include "vela/cim/CIMName.h"
#include "vela/cim/CIMObjectPath.h"
#include "vela/cim/String.h"

namespace cim {
namespace embedded {

// `ns` in lower case with its segments joined by single '/', none at either
// end: "/Root/CIMV2", "root//cimv2" and "root/cimv2" name the same
// namespace (as canonicalNameSpace spells them, ignoring case).
String namespaceKey(const String& ns);
// `name` in lower case.
String classKey(const CIMName& name);

// The canonical text of the keys of `path`: the bindings sorted by name
// (ignoring case), each value with its kind. Two paths of one class give the
// same text exactly when their keys match as a set, with these rules:
// strings compare case-sensitively; integers compare by numeric value,
// whatever their width (a client that builds a key from an int, and one that
// decodes it from the wire without a type, both find the instance); a
// reference compares by class, namespace (`nsKey` when it has none) and keys,
// ignoring the host.
// The text is binary (it may hold NUL bytes) and is stored: changing it
// makes existing sqlite: repositories unreadable.
std::string keyText(const CIMObjectPath& path, const String& nsKey);

}  // namespace embedded
}  // namespace cim

#endif
