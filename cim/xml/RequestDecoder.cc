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
  // The defaults depend on the operation, so r.op must be set before the reader is built. The
  // reader keeps references to both arguments, and results go directly into `r`.
  RequestReader(OperationRequest& r, const DecodeContext& ctx) : m_r(r), m_ctx(ctx) {
    // DSP0200 defaults for parameters a request leaves out.
    m_r.localOnly = r.op == Operation::GetInstance || r.op == Operation::EnumerateInstances;
    // True by default for ModifyInstance alone, unlike localOnly, which is true for the two
    // operations that read instances.
    m_r.includeQualifiers = r.op == Operation::ModifyInstance;
    m_r.includeClassOrigin = false;
    m_r.deepInheritance = true;
    m_r.hasPropertyList = false;
  }

  // Matches one IPARAMVALUE against the parameters that the operation takes. A name that is known
  // but belongs to another operation falls through to the failure at the end: DeepInheritance is
  // accepted for EnumerateInstances and refused for GetInstance. When a parameter is repeated with
  // a value, the later value replaces the earlier one.
  void read(pugi::xml_node param) {
    const char* name = m_ctx.requireAttribute(param, "NAME");
    const pugi::xml_node content = m_ctx.optionalChildElement(param);
    const Operation op = m_r.op;
    // Which operations take which optional parameters.
    const bool reads = op == Operation::GetInstance || op == Operation::EnumerateInstances;
    const bool traverses = isAssociationOperation(op);
    const bool associators = op == Operation::Associators || op == Operation::AssociatorNames;
    const bool objects = op == Operation::Associators || op == Operation::References;
    // IncludeQualifiers and PropertyList apply where whole instances are read, modified or
    // returned, so operations that deal only in names do not take them.
    const bool selects = reads || op == Operation::ModifyInstance || objects;
    if (is(name, mainParameter(op))) {
      // The main parameter must have a value; the optional ones below accept a missing one and
      // keep their defaults.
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

  // Call this after the last parameter: they come in any order, so only then is it known that the
  // main one is missing.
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

  // The one parameter that an operation cannot do without. read compares against it first, and
  // finish names it in the error.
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
        // The decoded path has no namespace of its own; the one for the call is kept in the
        // request's nameSpace.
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
        // Association operations start from a class or from an instance. Both end up in `path`,
        // where a class gives a path without keys.
        if (named(value, "CLASSNAME")) {
          m_r.path = CIMObjectPath(CIMName(m_ctx.requireAttribute(value, "NAME")));
        } else {
          m_r.path = decodeInstanceName(value, m_ctx);
        }
        break;
    }
    // Reached only when decoding succeeded, since a failure leaves the function by an exception.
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
    // Kept apart from the list itself, so that an empty list that was sent differs from no list at
    // all.
    m_r.hasPropertyList = true;
  }

  OperationRequest& m_r;
  const DecodeContext& m_ctx;
  bool m_seenMain = false;
};

}  // namespace

namespace {

// The operation an IMETHODCALL in `root` (the CIM element) calls, decoded
// strictly.
OperationRequest decodeOperation(pugi::xml_node root, const DecodeContext& ctx) {
  OperationRequest request;
  const pugi::xml_node call =
      decodeEnvelope(root, "SIMPLEREQ", "IMETHODCALL", ctx, request.messageId);
  const std::string_view method = ctx.requireAttribute(call, "NAME");
  try {
    request.op = operationFromName(std::string(method));
  } catch (const CIMXMLParseException&) {
    // The lookup's own error is replaced by one that is tied to the IMETHODCALL element.
    ctx.fail(call, "unsupported intrinsic method " + quoted(method));
  }

  bool seenNamespace = false;
  // Built only now because its constructor reads request.op.
  RequestReader reader(request, ctx);
  ctx.forEachChildElement(call, [&](pugi::xml_node c) {
    // The first child must be LOCALNAMESPACEPATH, and only IPARAMVALUE may follow. A second
    // LOCALNAMESPACEPATH therefore ends in the unexpected element failure.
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

// A CIM method name: a letter or "_", then letters, digits and "_".
bool isIdentifier(std::string_view name) {
  // A digit may not come first: "Get2" passes, while "2Get", "Get-2" and the empty name do not.
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  for (char c : name) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && !(c >= '0' && c <= '9') && c != '_') return false;
  }
  return true;
}

// operationFromName reports an unknown name by throwing, so the exception is the "no" answer here
// and goes no further.
bool isServedOperation(const std::string& name) {
  try {
    operationFromName(name);
    return true;
  } catch (const CIMXMLParseException&) {
    return false;
  }
}

// "root/cimv2" from LOCALNAMESPACEPATH's NAMESPACE elements, as given.
std::string namespaceOf(pugi::xml_node call) {
  // Lenient, unlike decodeLocalNamespacePath: with pugixml a missing element simply has no
  // children and a missing NAME reads as "", so this yields an empty or partial namespace where
  // the other fails.
  std::string ns;
  for (pugi::xml_node part : call.child("LOCALNAMESPACEPATH").children("NAMESPACE")) {
    if (!ns.empty()) ns += '/';
    ns += part.attribute("NAME").value();
  }
  return ns;
}

// GetClass's ClassName, or an empty name when it has none.
CIMName classNameOf(pugi::xml_node call) {
  for (pugi::xml_node parameter : call.children("IPARAMVALUE")) {
    // The first parameter with this name decides; a later one is not looked at even when the first
    // has no usable CLASSNAME.
    if (!String(parameter.attribute("NAME").value()).equalsIgnoreCase("ClassName")) continue;
    const pugi::xml_attribute name = parameter.child("CLASSNAME").attribute("NAME");
    if (!name || name.value()[0] == '\0') return CIMName();
    return CIMName(name.value());
  }
  return CIMName();
}

}  // namespace

OperationRequest decodeRequest(const std::string& body, const DecodeLimits& limits) {
  // The size is checked before the body is parsed, so an oversized one costs no parsing.
  checkBodySize(body.size(), limits);
  // The empty client namespace makes withClientNamespace leave paths as they arrived.
  const DecodeContext ctx(limits, String());
  const Document document(body, ctx);
  return decodeOperation(document.root(), ctx);
}

// Sorts a call into one of four kinds. It throws when the head gives no usable method name; once
// the name is known, a faulty GetClass or a served operation that cannot be decoded comes back as
// kInvalid with a failure text, so the caller still has the head to answer with.
DecodedCall decodeCall(const std::string& body, const DecodeLimits& limits) {
  checkBodySize(body.size(), limits);
  const DecodeContext ctx(limits, String());
  const Document document(body, ctx);
  DecodedCall decoded;
  CallHead& head = decoded.head;
  // The head is read leniently, so that a call the codec does not decode
  // (an extrinsic method, another intrinsic one) is still known by its name.
  const pugi::xml_node root = document.root();
  // Chained lookups need no checks in between: in pugixml the child of an empty node is empty and
  // its attributes read as "". A wrong root thus shows up below as a missing IMETHODCALL.
  const pugi::xml_node message =
      std::string_view(root.name()) == "CIM" ? root.child("MESSAGE") : pugi::xml_node();
  const pugi::xml_node simple = message.child("SIMPLEREQ");
  head.messageId = message.attribute("ID").value();
  if (const pugi::xml_node extrinsic = simple.child("METHODCALL")) {
    head.method = extrinsic.attribute("NAME").value();
    head.intrinsic = false;
    if (!isIdentifier(head.method)) {
      throw CIMXMLParseException("CIM-XML: METHODCALL without a method name");
    }
    // Returns before the namespace is read, so for an extrinsic method only the head's ID, name
    // and intrinsic flag are filled in.
    decoded.kind = DecodedCall::kUnserved;
    return decoded;
  }
  const pugi::xml_node call = simple.child("IMETHODCALL");
  if (!call) throw CIMXMLParseException("CIM-XML: no CIM/MESSAGE/SIMPLEREQ/IMETHODCALL");
  head.method = call.attribute("NAME").value();
  if (!isIdentifier(head.method)) {
    throw CIMXMLParseException("CIM-XML: IMETHODCALL without a method name");
  }
  // Read before the kinds are told apart, so unserved and invalid intrinsic calls carry their
  // namespace too.
  head.nameSpace = namespaceOf(call);
  if (String(head.method).equalsIgnoreCase("GetClass")) {
    decoded.className = classNameOf(call);
    decoded.kind = decoded.className.empty() ? DecodedCall::kInvalid : DecodedCall::kGetClass;
    if (decoded.kind == DecodedCall::kInvalid) decoded.failure = "GetClass without a ClassName";
    return decoded;
  }
  // This must come before decodeOperation, which fails on an unknown method; the call would then
  // be reported as kInvalid instead of kUnserved.
  if (!isServedOperation(head.method)) {
    decoded.kind = DecodedCall::kUnserved;
    return decoded;
  }
  try {
    // Starts again from the root with the strict rules, so a call whose head was readable can
    // still fail here. The assignment happens only on success, and a failed decode leaves no
    // half-filled request behind.
    decoded.request = decodeOperation(root, ctx);
    decoded.kind = DecodedCall::kOperation;
  } catch (const Exception& e) {
    // CIMXMLParseException, or a value that could not be built.
    decoded.kind = DecodedCall::kInvalid;
    decoded.failure = e.what();
  }
  return decoded;
}

}  // namespace xml
}  // namespace cim
