// decodeResponse: the IMETHODRESPONSE to one of the instance or association
// operations.

#include <limits>
#include <string>

#include "xml/CIMXMLCodec.h"
#include "xml/AssociationDecoder.h"
#include "xml/Document.h"
#include "xml/Envelope.h"
#include "xml/InstanceDecoder.h"
#include "xml/Limits.h"
#include "xml/NumberText.h"
#include "xml/PathDecoder.h"

namespace cim {
namespace xml {

namespace {

// ERROR CODE DESCRIPTION; INSTANCEs inside it (error details) are ignored.
void decodeError(pugi::xml_node error, OperationResponse& r, const DecodeContext& ctx) {
  const std::string_view code = ctx.requireAttribute(error, "CODE");
  std::int64_t value = 0;
  // Passing the limits of int as bounds makes the cast to int below lossless: with a 32-bit int,
  // 2147483648 fails here just as "abc" does.
  if (parseSigned(code, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), value) !=
      NumberStatus::kOk) {
    ctx.fail(error, "ERROR CODE " + quoted(code) + " is not a number");
  }
  r.isError = true;
  r.errorCode = static_cast<int>(value);
  // DESCRIPTION is optional; without it errorDescription keeps its initial value.
  if (const char* description = ctx.attribute(error, "DESCRIPTION")) {
    r.errorDescription = String(description);
  }
}

// Branches on r.op, so the caller must have set it first. Each operation fills its own part of the
// response: path, instance, paths or instances.
void decodeReturnValue(pugi::xml_node value, OperationResponse& r, const DecodeContext& ctx) {
  switch (r.op) {
    case Operation::CreateInstance:
      r.path = decodeReturnedInstanceName(ctx.onlyChildElement(value), ctx);
      break;
    case Operation::GetInstance:
      r.instance = decodeInstance(ctx.onlyChildElement(value), ctx);
      break;
    case Operation::ModifyInstance:
    case Operation::DeleteInstance:
      // An empty IRETURNVALUE is accepted for these two; a child element in it is refused, since
      // there is nowhere in the response to put it.
      if (const pugi::xml_node c = ctx.optionalChildElement(value)) {
        ctx.fail(c,
                 std::string("unexpected return value ") + c.name() + " of " + operationName(r.op));
      }
      break;
    case Operation::EnumerateInstanceNames:
      ctx.forEachChildElement(
          value, [&](pugi::xml_node c) { r.paths.push_back(decodeReturnedInstanceName(c, ctx)); });
      break;
    case Operation::EnumerateInstances:
      // One allocation for the instances, not one per doubling with every
      // instance moved again: a reply may hold thousands.
      r.instances.reserve(DecodeContext::childCount(value));
      ctx.forEachChildElement(
          value, [&](pugi::xml_node c) { r.instances.push_back(decodeNamedInstance(c, ctx)); });
      break;
    case Operation::References:
    case Operation::Associators:
      // The whole response is handed on here, not a single decoded item, so decodeObjectWithPath
      // stores its own result.
      ctx.forEachChildElement(value, [&](pugi::xml_node c) { decodeObjectWithPath(c, r, ctx); });
      break;
    case Operation::ReferenceNames:
    case Operation::AssociatorNames:
      ctx.forEachChildElement(
          value, [&](pugi::xml_node c) { r.paths.push_back(decodeObjectPath(c, ctx)); });
      break;
  }
}

// An enumeration or traversal with nothing to return may leave IRETURNVALUE
// out altogether (real servers do, for an empty association result).
bool returnValueRequired(Operation op) {
  // Asked only when the method element has no child at all. An IRETURNVALUE that is present but
  // empty goes through decodeReturnValue instead, where these two operations call
  // onlyChildElement.
  return op == Operation::CreateInstance || op == Operation::GetInstance;
}

}  // namespace

// Works inward: body size, document, envelope, method name, then the single result element. An
// ERROR from the server is a normal return with isError set, whereas a malformed or mismatched
// reply ends in ctx.fail, which does not return.
OperationResponse decodeResponse(Operation op, const std::string& body,
                                 const String& clientNameSpace, const DecodeLimits& limits) {
  // Checked before the parse, so that an oversized body costs no parsing.
  checkBodySize(body.size(), limits);
  DecodeContext ctx(limits, clientNameSpace);
  const Document document(body, ctx);
  // After the document, whose bytes its views point into.
  NameCache cache;
  // The cache lives on this call's stack and is lent to ctx before any element is decoded, so the
  // decoders called below can share it.
  ctx.cache = &cache;
  OperationResponse response;
  response.op = op;
  const pugi::xml_node method =
      decodeEnvelope(document.root(), "SIMPLERSP", "IMETHODRESPONSE", ctx, response.messageId);
  const std::string_view name = ctx.requireAttribute(method, "NAME");
  // The comparison ignores case, so a server that spells the operation name with different
  // capitals is still accepted.
  if (!String(name.data(), name.size()).equalsIgnoreCase(operationName(op))) {
    ctx.fail(method, "a response to " + quoted(name) + " where one to " + operationName(op) +
                         " was expected");
  }
  // Null when the method element is empty. The branches below test it first, to tell a missing
  // result from one with the wrong name.
  const pugi::xml_node result = ctx.optionalChildElement(method);
  if (result && named(result, "ERROR")) {
    decodeError(result, response, ctx);
  } else if (result && named(result, "IRETURNVALUE")) {
    decodeReturnValue(result, response, ctx);
  } else if (result) {
    ctx.fail(result, std::string("expected ERROR or IRETURNVALUE, found ") + result.name());
  } else if (returnValueRequired(op)) {
    ctx.fail(method, std::string("the response to ") + operationName(op) + " has no IRETURNVALUE");
  }
  return response;
}

}  // namespace xml
}  // namespace cim
