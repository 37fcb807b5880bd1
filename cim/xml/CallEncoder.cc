// The replies a server gives beside the ten operations: GetClass, and the
// CIM_ERR_NOT_SUPPORTED of a method it lacks.

#include <string>
#include <vector>

#include "xml/CIMXMLCodec.h"
#include "xml/Envelope.h"

namespace cim {
namespace xml {

namespace {

// True when a class after `index` in `chain` declares `name` again (an
// override): only the most derived declaration is listed.
bool redeclaredBelow(const std::vector<const CIMClass*>& chain, std::size_t index,
                     const CIMName& name) {
  // Starting at index + 1 keeps a declaration from matching itself; for the last class the loop
  // does not run, so its own properties are always listed.
  for (std::size_t j = index + 1; j < chain.size(); ++j) {
    if (chain[j]->getProperty(name) != nullptr) return true;
  }
  return false;
}

// The value is fixed at TRUE, so callers express a false qualifier by not calling this.
void booleanQualifier(XmlWriter& w, const char* name) {
  w.open("QUALIFIER");
  w.attribute("NAME", name);
  w.attribute("TYPE", "boolean");
  w.endStartTag();
  w.textElement("VALUE", "TRUE");
  w.close("QUALIFIER");
}

void property(XmlWriter& w, const CIMPropertyDecl& p, const CIMClass& origin) {
  const CIMDataType& type = p.getDataType();
  // The reference test comes first, so a reference type never reaches the array test.
  const char* element = type.getType() == CIMDataType::REFERENCE ? "PROPERTY.REFERENCE"
                        : type.isArrayType()                     ? "PROPERTY.ARRAY"
                                                                 : "PROPERTY";
  w.open(element);
  w.attribute("NAME", p.getName().toString().toStdString());
  if (type.getType() == CIMDataType::REFERENCE) {
    // A reference that names no class goes out without the attribute instead of with an empty one.
    if (!p.getReferenceClass().empty()) {
      w.attribute("REFERENCECLASS", p.getReferenceClass().toString().toStdString());
    }
  } else {
    const CIMDataType::Type code = type.getType();
    // An embedded class or instance is announced with TYPE string; other types go out under their
    // own names.
    const bool embedded =
        code == CIMDataType::EMBEDDEDCLASS || code == CIMDataType::EMBEDDEDINSTANCE;
    w.attribute("TYPE", embedded ? "string" : type.toString().toStdString());
  }
  w.attribute("CLASSORIGIN", origin.getName().toString().toStdString());
  w.endStartTag();
  if (p.isKey()) booleanQualifier(w, "Key");
  w.close(element);
}

// The reply envelope of `method`, `intrinsic` or not, around what `body` writes.
template <class Body>
std::string reply(const std::string& messageId, const std::string& method, bool intrinsic,
                  Body body) {
  // The body runs between the start tag and the close below, so it must close every element it
  // opens.
  const char* response = intrinsic ? "IMETHODRESPONSE" : "METHODRESPONSE";
  XmlWriter w;
  openEnvelope(w, messageId, "SIMPLERSP");
  w.open(response);
  w.attribute("NAME", method);
  w.endStartTag();
  body(w);
  w.close(response);
  closeEnvelope(w, "SIMPLERSP");
  return w.finish();
}

void error(XmlWriter& w, int code, const std::string& description) {
  w.open("ERROR");
  w.attribute("CODE", std::to_string(code));
  w.attribute("DESCRIPTION", description);
  w.endEmpty();
}

}  // namespace

// The lineage is ordered from base class to requested class, and must not be empty because its
// last entry is taken as the class found. With lineage A, B, C and a property P declared in A and
// C, the pass for A finds P again at index 2 and skips it; the pass for C writes it with
// CLASSORIGIN C.
std::string encodeGetClassResponse(const std::string& messageId,
                                   const std::vector<const CIMClass*>& lineage) {
  return reply(messageId, "GetClass", true, [&](XmlWriter& w) {
    const CIMClass& found = *lineage.back();
    w.start("IRETURNVALUE");
    w.open("CLASS");
    w.attribute("NAME", found.getName().toString().toStdString());
    if (!found.getSuperClass().empty()) {
      w.attribute("SUPERCLASS", found.getSuperClass().toString().toStdString());
    }
    w.endStartTag();
    if (found.isAssociation()) booleanQualifier(w, "Association");
    for (std::size_t i = 0; i < lineage.size(); ++i) {
      for (const CIMPropertyDecl& p : lineage[i]->getProperties()) {
        if (!redeclaredBelow(lineage, i, p.getName())) property(w, p, *lineage[i]);
      }
    }
    w.close("CLASS");
    w.close("IRETURNVALUE");
  });
}

// The ERROR element takes the place of IRETURNVALUE inside the same IMETHODRESPONSE.
std::string encodeGetClassError(const std::string& messageId, int code,
                                const std::string& description) {
  return reply(messageId, "GetClass", true, [&](XmlWriter& w) { error(w, code, description); });
}

// The flag in the call picks both the response element and the wording: an extrinsic method Reset
// is answered by a METHODRESPONSE named Reset.
std::string encodeNotSupported(const CallHead& call) {
  return reply(call.messageId, call.method, call.intrinsic, [&](XmlWriter& w) {
    error(w, CIM_ERR_NOT_SUPPORTED,
          (call.intrinsic ? "the intrinsic method " : "the extrinsic method ") + call.method +
              " is not served");
  });
}

}  // namespace xml
}  // namespace cim
