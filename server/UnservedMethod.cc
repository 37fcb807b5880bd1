#include "UnservedMethod.h"

#include "vela/cim/Exception.h"
#include "xml/xml_writer.h"

namespace vela {
namespace server {

std::string encodeNotSupported(const UnservedMethod& call) {
  const char* response = call.intrinsic ? "IMETHODRESPONSE" : "METHODRESPONSE";
  cim::xml::XmlWriter w;
  w.raw("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n");
  w.open("CIM");
  w.attribute("CIMVERSION", "2.0");
  w.attribute("DTDVERSION", "2.0");
  w.endStartTag();
  w.open("MESSAGE");
  w.attribute("ID", call.messageId);
  w.attribute("PROTOCOLVERSION", "1.0");
  w.endStartTag();
  w.start("SIMPLERSP");
  w.open(response);
  w.attribute("NAME", call.name);
  w.endStartTag();
  w.open("ERROR");
  w.attribute("CODE", std::to_string(cim::CIM_ERR_NOT_SUPPORTED));
  w.attribute("DESCRIPTION", (call.intrinsic ? "the intrinsic method " : "the extrinsic method ") +
                                 call.name + " is not served");
  w.endEmpty();
  w.close(response);
  w.close("SIMPLERSP");
  w.close("MESSAGE");
  w.close("CIM");
  w.raw("\n");
  return w.finish();
}

}  // namespace server
}  // namespace vela
