#ifndef VELA_CIM_XML_ENVELOPE_H
#define VELA_CIM_XML_ENVELOPE_H

#include <pugixml.hpp>
#include <string>

#include "xml/DecodeContext.h"
#include "xml/XmlWriter.h"

namespace cim {
namespace xml {

// Checks <CIM CIMVERSION="2.x" DTDVERSION="2.x"><MESSAGE ID PROTOCOLVERSION="1.x">
// around one `simple` element (SIMPLEREQ or SIMPLERSP), which must hold one
// `method` element (IMETHODCALL or IMETHODRESPONSE); returns that element
// and sets `messageId`. Fails naming what differs (a MULTIREQ, an extrinsic
// METHODCALL, another version...).
pugi::xml_node decodeEnvelope(pugi::xml_node root, const char* simple, const char* method,
                              const DecodeContext& ctx, std::string& messageId);

// Writes the XML declaration, <CIM CIMVERSION="2.0" DTDVERSION="2.0">,
// <MESSAGE ID=messageId PROTOCOLVERSION="1.0"> and the opening `simple` tag
// (SIMPLEREQ or SIMPLERSP); closeEnvelope writes their ends.
void openEnvelope(XmlWriter& w, const std::string& messageId, const char* simple);
void closeEnvelope(XmlWriter& w, const char* simple);

}  // namespace xml
}  // namespace cim

#endif
