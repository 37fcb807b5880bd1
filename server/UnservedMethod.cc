/*
 * Writes the response as nested elements closed in the reverse of their opening order: envelope,
 * response element, and one empty ERROR inside it. The intrinsic flag picks both the element's
 * name and the wording of the description.
 */
#include "UnservedMethod.h"

#include "vela/cim/Exception.h"
#include "xml/Envelope.h"

namespace vela {
namespace server {

std::string encodeNotSupported(const UnservedMethod& call) {
  const char* response = call.intrinsic ? "IMETHODRESPONSE" : "METHODRESPONSE";
  cim::xml::XmlWriter w;
  cim::xml::openEnvelope(w, call.messageId, "SIMPLERSP");
  w.open(response);
  w.attribute("NAME", call.name);
  w.endStartTag();
  w.open("ERROR");
  w.attribute("CODE", std::to_string(cim::CIM_ERR_NOT_SUPPORTED));
  w.attribute("DESCRIPTION", (call.intrinsic ? "the intrinsic method " : "the extrinsic method ") +
                                 call.name + " is not served");
  w.endEmpty();
  w.close(response);
  cim::xml::closeEnvelope(w, "SIMPLERSP");
  return w.finish();
}

}  // namespace server
}  // namespace vela
