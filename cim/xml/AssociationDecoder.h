#ifndef VELA_CIM_XML_ASSOCIATION_DECODER_H
#define VELA_CIM_XML_ASSOCIATION_DECODER_H

// The items of the replies to the four association operations.

#include <pugixml.hpp>

#include "vela/cim/CIMClass.h"
#include "xml/CIMXMLCodec.h"
#include "xml/DecodeContext.h"

namespace cim {
namespace xml {

// <CLASS NAME [SUPERCLASS]>: the class and the properties it declares, in
// wire order (PROPERTY, PROPERTY.ARRAY and PROPERTY.REFERENCE with their
// TYPE or REFERENCECLASS). QUALIFIERs of the class are kept; METHODs, the
// qualifiers and default values of properties are skipped.
CIMClass decodeClass(pugi::xml_node cls, const DecodeContext& ctx);

// One item of the IRETURNVALUE of References or Associators:
// VALUE.OBJECTWITHPATH (INSTANCEPATH + INSTANCE, or CLASSPATH + CLASS) or
// VALUE.OBJECTWITHLOCALPATH (LOCALINSTANCEPATH + INSTANCE, LOCALCLASSPATH +
// CLASS), added to `r`: an instance remembering its path, or a class and its
// path. Fails on any other element, on a path and object that disagree in
// kind, and on an instance whose class is not the one its path names.
void decodeObjectWithPath(pugi::xml_node item, OperationResponse& r, const DecodeContext& ctx);

// One item of the IRETURNVALUE of ReferenceNames or AssociatorNames:
// OBJECTPATH holding INSTANCEPATH or CLASSPATH.
CIMObjectPath decodeObjectPath(pugi::xml_node item, const DecodeContext& ctx);

}  // namespace xml
}  // namespace cim

#endif
