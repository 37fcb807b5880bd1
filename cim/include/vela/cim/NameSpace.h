#ifndef VELA_CIM_NAMESPACE_H
#define VELA_CIM_NAMESPACE_H

#include "vela/cim/Export.h"
#include "vela/cim/String.h"

namespace cim {

// The one spelling of a namespace name that the client layer uses
// everywhere: in the CIMObject header and the body of a CIM-XML request, and
// as the embedded repository's key. Its segments are joined by single
// slashes, with none at either end, so "/root/cimv2" (as object paths and
// wbemcli write it), "root//cimv2" and "root/cimv2/" are all "root/cimv2".
// Case is kept as given; comparisons of namespaces ignore it.
//
// Throws: InvalidNameSpaceException naming the text when it has no segment
// ("", "/"), when a segment holds only white space, or when it holds a
// control character (below U+0020, or U+007F).
VELA_CIM_EXPORT String canonicalNameSpace(const String& nameSpace);

}  // namespace cim

#endif
