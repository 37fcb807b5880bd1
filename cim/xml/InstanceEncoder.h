#ifndef VELA_CIM_XML_INSTANCE_ENCODER_H
#define VELA_CIM_XML_INSTANCE_ENCODER_H

#include "vela/cim/CIMInstance.h"
#include "vela/cim/CIMProperty.h"
#include "xml/XmlWriter.h"

namespace cim {
namespace xml {

// <INSTANCE CLASSNAME=..> with the properties in the instance's order. The
// instance's path is not written.
// Throws: CIMXMLEncodeException naming the property whose value cannot be
// written (see writeValue).
void writeInstance(XmlWriter& w, const CIMInstance& instance);

// One property, typed by its value (or by its declared type when NULL):
//   scalar                <PROPERTY NAME TYPE>[<VALUE>]
//   array                 <PROPERTY.ARRAY NAME TYPE>[<VALUE.ARRAY>]
//   reference             <PROPERTY.REFERENCE NAME REFERENCECLASS>[<VALUE.REFERENCE>]
//   array of references   <PROPERTY.ARRAY NAME TYPE="reference">[<VALUE.REFARRAY>]
//   embedded instance(s)  as a string (array) with EmbeddedObject="instance"
// A NULL value has no value element; a NULL property of no declared type is
// written as a string. REFERENCECLASS is the class of the referenced path.
// Throws: as writeInstance.
void writeProperty(XmlWriter& w, const CIMProperty& property);

}  // namespace xml
}  // namespace cim

#endif
