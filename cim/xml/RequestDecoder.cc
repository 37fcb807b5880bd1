// decodeRequest: an IMETHODCALL of one of the instance or association
// operations.

#include <string>

#include "xml/CIMXMLCodec.h"
#include "xml/Document.h"
#include "xml/Envelope.h"
#include "xml/InstanceDecoder.h"
#include "xml/Limits.h"
#include "xml/PathDecoder.h"
#include "xml/ValueDecoder.h"

namespace cim {
namespace xml {

namespace {

// The parameters of one call, filled in as IPARAMVALUEs arrive in any order.
class RequestReader {
 public:
  RequestReader(OperationRequest& r, const DecodeContext& ctx) : m_r(r), m_ctx(ctx) {
    // DSP0200 defaults for parameters a request leaves out.
    m_r.localOnly = r.op == Operation::GetInstance || r.op == Operation::EnumerateInstances;
    m_r.includeQualifiers = r.op == Operation::ModifyInstance;
    m_r.includeClassOrigin = false;
    m_r.deepInheritance = true;
    m_r.hasPropertyList = false;
  }

  void read(pugi::xml_node param) {
    const char* name = m_ctx.requireAttribute(param, "NAME");
    const pugi::xml_node content = m_ctx.optionalChildElement(param);
    const Operation op = m_r.op;
    // Which operations take which optional parameters.
    const bool reads = op == Operation::GetInstance || op == Operation::EnumerateInstances;
    const bool traverses = isAssociationOperation(op);
    const bool associators = op == Operation::Associators || op == Operation::AssociatorNames;
    const bool objects = op == Operation::Associators || op == Operation::References;
    const bool selects = reads || op == Operation::ModifyInstance || objects;
    if (is(name, mainParameter(op))) {
      readMain(required(param, content));
    } else if (reads && is(name, "LocalOnly")) {
      flag(content, m_r.localOnly);
    } else if (selects && is(name, "IncludeQualifiers")) {
      flag(content, m_r.includeQualifiers);
    } else if ((reads || objects) && is(name, "IncludeClassOrigin")) {
      flag(content, m_r.includeClassOrigin);
    } else if (op == Operation::EnumerateInstances && is(name, "DeepInheritance")) {
      flag(content, m_r.deepInheritance);
    } else if (selects && is(name, "PropertyList")) {
      propertyList(content);
    } else if (associators && is(name, "AssocClass")) {
      className(content, m_r.assocClass);
    } else if (traverses && is(name, "ResultClass")) {
      className(content, m_r.resultClass);
    } else if (traverses && is(name, "Role")) {
      text(content, m_r.role);
    } else if (associators && is(name, "ResultRole")) {
      text(content, m_r.resultRole);
    } else {
      m_ctx.fail(param, "unknown parameter " + quoted(name) + " of " + operationName(op));
    }
  }

  void finish(pugi::xml_node call) const {
    if (!m_seenMain) {
      m_ctx.fail(call, std::string("the required parameter ") + mainParameter(m_r.op) + " of " +
                           operationName(m_r.op) + " is missing");
    }
  }

 private:
  // Parameter names compare ignoring case, as CIM names do.
  static bool is(const char* name, const char* expected) {
    return String(name).equalsIgnoreCase(expected);
  }

  static const char* mainParameter(Operation op) {
    switch (op) {
      case Operation::CreateInstance:
        return "NewInstance";
      case Operation::ModifyInstance:
        return "ModifiedInstance";
      case Operation::GetInstance:
      case Operation::DeleteInstance:
        return "InstanceName";
      case Operation::EnumerateInstanceNames:
      case Operation::EnumerateInstances:
        return "ClassName";
      case Operation::References:
      case Operation::ReferenceNames:
      case Operation::Associators:
      case Operation::AssociatorNames:
        return "ObjectName";
    }
    return "";
  }

  void readMain(pugi::xml_node value) {
    switch (m_r.op) {
      case Operation::CreateInstance:
        m_r.instance = decodeInstance(value, m_ctx);
        break;
      case Operation::ModifyInstance:
        m_r.instance = decodeNamedInstance(value, m_ctx);
        break;
      case Operation::GetInstance:
      case Operation::DeleteInstance:
        m_r.path = decodeInstanceName(value, m_ctx);
        break;
      case Operation::EnumerateInstanceNames:
      case Operation::EnumerateInstances:
        m_ctx.expect(value, "CLASSNAME");
        m_r.className = CIMName(m_ctx.requireAttribute(value, "NAME"));
        break;
      case Operation::References:
      case Operation::ReferenceNames:
      case Operation::Associators:
      case Operation::AssociatorNames:
        if (named(value, "CLASSNAME")) {
          m_r.path = CIMObjectPath(CIMName(m_ctx.requireAttribute(value, "NAME")));
        } else {
          m_r.path = decodeInstanceName(value, m_ctx);
        }
        break;
    }
    m_seenMain = true;
  }

  pugi::xml_node required(pugi::xml_node param, pugi::xml_node content) const {
    if (!content) m_ctx.fail(param, "the parameter has no value");
    return content;
  }

  // An absent value (a NULL parameter) keeps the default.
  void flag(pugi::xml_node content, bool& out) const {
    if (!content) return;
    out = decodeValue(content, CIMDataType::BOOLEAN, Embedding::kNone, m_ctx).toBool();
  }

  // A class name filter: CLASSNAME; absent (NULL) is no filter.
  void className(pugi::xml_node content, CIMName& out) const {
    if (!content) return;
    m_ctx.expect(content, "CLASSNAME");
    out = CIMName(m_ctx.requireAttribute(content, "NAME"));
  }

  // A role: a string VALUE; absent (NULL) is no filter.
  void text(pugi::xml_node content, String& out) const {
    if (!content) return;
    out = decodeValue(content, CIMDataType::STRING, Embedding::kNone, m_ctx).toString();
  }

  void propertyList(pugi::xml_node content) {
    if (!content) return;
    m_r.propertyList =
        decodeValueArray(content, CIMDataType::STRING, Embedding::kNone, m_ctx).toStringArray();
    m_r.hasPropertyList = true;
  }

  OperationRequest& m_r;
  const DecodeContext& m_ctx;
  bool m_seenMain = false;
};

}  // namespace

OperationRequest decodeRequest(const std::string& body, const DecodeLimits& limits) {
  checkBodySize(body.size(), limits);
  const DecodeContext ctx(limits, String());
  const Document document(body, ctx);
  OperationRequest request;
  const pugi::xml_node call =
      decodeEnvelope(document.root(), "SIMPLEREQ", "IMETHODCALL", ctx, request.messageId);
  const std::string_view method = ctx.requireAttribute(call, "NAME");
  try {
    request.op = operationFromName(std::string(method));
  } catch (const CIMXMLParseException&) {
    ctx.fail(call, "unsupported intrinsic method " + quoted(method));
  }

  bool seenNamespace = false;
  RequestReader reader(request, ctx);
  ctx.forEachChildElement(call, [&](pugi::xml_node c) {
    if (!seenNamespace) {
      ctx.expect(c, "LOCALNAMESPACEPATH");
      request.nameSpace = decodeLocalNamespacePath(c, ctx);
      seenNamespace = true;
    } else if (named(c, "IPARAMVALUE")) {
      reader.read(c);
    } else {
      ctx.fail(c, std::string("unexpected element ") + c.name() + " in IMETHODCALL");
    }
  });
  if (!seenNamespace) ctx.fail(call, "IMETHODCALL lacks LOCALNAMESPACEPATH");
  reader.finish(call);
  return request;
}

}  // namespace xml
}  // namespace cim
