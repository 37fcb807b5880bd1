#ifndef VELA_TESTS_XML_DESCRIBE_H
#define VELA_TESTS_XML_DESCRIBE_H

#include <vela/cim/CIMInstance.h>
#include <vela/cim/CIMObjectPath.h>
#include <vela/cim/CIMValue.h>

#include <string>

#include "xml/CIMXMLCodec.h"

namespace xml_test {

// Exact, readable renderings for comparisons where == is too lenient (path
// equality ignores key order, host, and an empty namespace) or says too
// little on failure. Everything that the wire carries shows:
//   path      //host/ns:Class{Key=string:"v";Ref=reference:(/ns:C{...})}  keys in order
//   instance  Class{Name=uint16:5;Other=string:NULL} (path ...)            properties in order
//   value     type[]:elements, strings quoted, reals in shortest text,
//             untyped numeric keys as "numeric:5"
std::string describe(const cim::CIMObjectPath& path);
std::string describe(const cim::CIMInstance& instance);
std::string describe(const cim::CIMValue& value);
// One line per message: the operation, message ID, namespace and the fields
// the operation uses (see OperationRequest / OperationResponse), e.g.
//   GetInstance id=1 ns=root/cimv2 /:C{k=string:"v"} lo=0 iq=0 ico=0 pl=none
//   CreateInstance id=1 returns /root/cimv2:C{...}
//   GetInstance id=1 error 6 "CIM_ERR_NOT_FOUND: ..."
std::string describe(const cim::xml::OperationRequest& request);
std::string describe(const cim::xml::OperationResponse& response);

}  // namespace xml_test

#endif
