#ifndef VELA_CIM_XML_ENVELOPE_H
#define VELA_CIM_XML_ENVELOPE_H

#include <pugixml.hpp>
#include <string>

#include "xml/decode_context.h"

namespace cim {
namespace xml {

// Checks <CIM CIMVERSION="2.x" DTDVERSION="2.x"><MESSAGE ID PROTOCOLVERSION="1.x">
// around one `simple` element (SIMPLEREQ or SIMPLERSP), which must hold one
// `method` element (IMETHODCALL or IMETHODRESPONSE); returns that element
// and sets `messageId`. Fails naming what differs (a MULTIREQ, an extrinsic
// METHODCALL, another version...).
pugi::xml_node decodeEnvelope(pugi::xml_node root, const char* simple, const char* method,
                              const DecodeContext& ctx, std::string& messageId);

}  // namespace xml
}  // namespace cim

#endif
