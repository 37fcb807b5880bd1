/*
 * Reads and writes the CIM, MESSAGE and inner wrapper elements around a call or response. Decoding
 * descends one level at a time, checking each element before its only child is taken, and hands
 * back the innermost node for the caller to decode. Encoding is split into an open and a close
 * half, between which the caller writes its content; both halves need the same wrapper name.
 */
#include "xml/Envelope.h"

#include <cstring>

#include "xml/Limits.h"

namespace cim {
namespace xml {

namespace {

void requireMajorVersion(pugi::xml_node node, const char* attribute, char major,
                         const DecodeContext& ctx) {
  const std::string_view version = ctx.requireAttribute(node, attribute);
  // The length test must come first, as it guards the two index reads. With major 2, "2.3" passes,
  // while "2" and "20.1" fail.
  if (version.size() < 2 || version[0] != major || version[1] != '.') {
    ctx.fail(node, std::string("unsupported ") + attribute + " " + quoted(version) + " (expected " +
                       major + ".x)");
  }
}

}  // namespace

pugi::xml_node decodeEnvelope(pugi::xml_node root, const char* simple, const char* method,
                              const DecodeContext& ctx, std::string& messageId) {
  ctx.expect(root, "CIM");
  requireMajorVersion(root, "CIMVERSION", '2', ctx);
  requireMajorVersion(root, "DTDVERSION", '2', ctx);
  const pugi::xml_node message = ctx.onlyChildElement(root);
  ctx.expect(message, "MESSAGE");
  // Set before the later checks, so the caller's string already holds the ID if one of them
  // throws.
  messageId = std::string(ctx.requireAttribute(message, "ID"));
  requireMajorVersion(message, "PROTOCOLVERSION", '1', ctx);

  const pugi::xml_node body = ctx.onlyChildElement(message);
  if (std::strncmp(body.name(), "MULTI", 5) == 0) {
    ctx.fail(body, std::string(body.name()) + " (batched operations) is not supported");
  }
  ctx.expect(body, simple);
  const pugi::xml_node call = ctx.onlyChildElement(body);
  // Skipping the first letter of the expected name gives the extrinsic form: when IMETHODCALL is
  // expected, METHODCALL gets this clearer message, and other names fall through to the general
  // check.
  if (std::strcmp(call.name(), method) != 0 && std::strcmp(call.name(), method + 1) == 0) {
    ctx.fail(call, std::string("extrinsic methods (") + call.name() + ") are not supported");
  }
  ctx.expect(call, method);
  return call;
}

void openEnvelope(XmlWriter& w, const std::string& messageId, const char* simple) {
  w.raw("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n");
  w.open("CIM");
  w.attribute("CIMVERSION", "2.0");
  w.attribute("DTDVERSION", "2.0");
  w.endStartTag();
  w.open("MESSAGE");
  w.attribute("ID", messageId);
  w.attribute("PROTOCOLVERSION", "1.0");
  w.endStartTag();
  w.start(simple);
}

void closeEnvelope(XmlWriter& w, const char* simple) {
  w.close(simple);
  w.close("MESSAGE");
  w.close("CIM");
  w.raw("\n");
}

}  // namespace xml
}  // namespace cim
