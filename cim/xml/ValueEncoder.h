#ifndef VELA_CIM_XML_VALUE_ENCODER_H
#define VELA_CIM_XML_VALUE_ENCODER_H

#include "vela/cim/CIMValue.h"
#include "xml/XmlWriter.h"

namespace cim {
namespace xml {

// Writes a non-NULL value: <VALUE> for a scalar, <VALUE.ARRAY> of <VALUE>
// for an array, <VALUE.REFERENCE> / <VALUE.REFARRAY> for references.
// Booleans are TRUE / FALSE, reals the shortest text that reads back
// exactly, datetimes their 25 characters, char16 the character in UTF-8, an
// embedded instance its INSTANCE element as escaped text.
// Throws: CIMXMLEncodeException for text XML cannot carry (see XmlWriter::text)
// or a char16 surrogate.
void writeValue(XmlWriter& w, const CIMValue& value);

// Writes the character data of a non-NULL scalar that is not a reference or
// an embedded instance: what goes inside <VALUE> or <KEYVALUE>.
// Throws: as writeValue.
void writeScalarText(XmlWriter& w, const CIMValue& scalar);

}  // namespace xml
}  // namespace cim

#endif
