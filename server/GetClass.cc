#include "GetClass.h"

#include <vector>

#include "vela/cim/Exception.h"
#include "xml/Envelope.h"

namespace vela {
namespace server {

namespace {

using cim::xml::XmlWriter;

// The class and its superclasses, the root first. A missing superclass ends
// the chain; a loop cannot form (the repository declares superclasses first).
std::vector<const cim::CIMClass*> lineage(const cim::CIMClassArray& classes,
                                          const cim::CIMClass& leaf) {
  std::vector<const cim::CIMClass*> chain{&leaf};
  while (!chain.front()->getSuperClass().empty() && chain.size() <= classes.size()) {
    const cim::CIMClass* parent = findClass(classes, chain.front()->getSuperClass());
    if (parent == nullptr) break;
    chain.insert(chain.begin(), parent);
  }
  return chain;
}

// True when a class after `index` in `chain` declares `name` again (an
// override): only the most derived declaration is listed.
bool redeclaredBelow(const std::vector<const cim::CIMClass*>& chain, std::size_t index,
                     const cim::CIMName& name) {
  for (std::size_t j = index + 1; j < chain.size(); ++j) {
    if (chain[j]->getProperty(name) != nullptr) return true;
  }
  return false;
}

void booleanQualifier(XmlWriter& w, const char* name) {
  w.open("QUALIFIER");
  w.attribute("NAME", name);
  w.attribute("TYPE", "boolean");
  w.endStartTag();
  w.textElement("VALUE", "TRUE");
  w.close("QUALIFIER");
}

void property(XmlWriter& w, const cim::CIMPropertyDecl& p, const cim::CIMClass& origin) {
  const cim::CIMDataType& type = p.getDataType();
  const char* element = type.getType() == cim::CIMDataType::REFERENCE ? "PROPERTY.REFERENCE"
                        : type.isArrayType()                          ? "PROPERTY.ARRAY"
                                                                      : "PROPERTY";
  w.open(element);
  w.attribute("NAME", p.getName().toString().toStdString());
  if (type.getType() == cim::CIMDataType::REFERENCE) {
    if (!p.getReferenceClass().empty()) {
      w.attribute("REFERENCECLASS", p.getReferenceClass().toString().toStdString());
    }
  } else {
    const cim::CIMDataType::Type code = type.getType();
    const bool embedded =
        code == cim::CIMDataType::EMBEDDEDCLASS || code == cim::CIMDataType::EMBEDDEDINSTANCE;
    w.attribute("TYPE", embedded ? "string" : type.toString().toStdString());
  }
  w.attribute("CLASSORIGIN", origin.getName().toString().toStdString());
  w.endStartTag();
  if (p.isKey()) booleanQualifier(w, "Key");
  w.close(element);
}

template <class Body>
std::string envelope(const ClassRequest& request, Body body) {
  XmlWriter w;
  cim::xml::openEnvelope(w, request.messageId, "SIMPLERSP");
  w.open("IMETHODRESPONSE");
  w.attribute("NAME", "GetClass");
  w.endStartTag();
  body(w);
  w.close("IMETHODRESPONSE");
  cim::xml::closeEnvelope(w, "SIMPLERSP");
  return w.finish();
}

}  // namespace

const cim::CIMClass* findClass(const cim::CIMClassArray& classes, const cim::CIMName& name) {
  for (const cim::CIMClass& c : classes) {
    if (c.getName() == name) return &c;
  }
  return nullptr;
}

std::optional<ClassRequest> decodeClassRequest(pugi::xml_node message, pugi::xml_node call,
                                               const cim::String& nameSpace) {
  for (pugi::xml_node parameter : call.children("IPARAMVALUE")) {
    if (!cim::String(parameter.attribute("NAME").value()).equalsIgnoreCase("ClassName")) continue;
    const pugi::xml_attribute name = parameter.child("CLASSNAME").attribute("NAME");
    if (!name || name.value()[0] == '\0') return std::nullopt;
    return ClassRequest{message.attribute("ID").value(), nameSpace, cim::CIMName(name.value())};
  }
  return std::nullopt;
}

std::string encodeClassResponse(const ClassRequest& request, const cim::CIMClass& found,
                                const cim::CIMClassArray& classes) {
  return envelope(request, [&](XmlWriter& w) {
    w.start("IRETURNVALUE");
    w.open("CLASS");
    w.attribute("NAME", found.getName().toString().toStdString());
    if (!found.getSuperClass().empty()) {
      w.attribute("SUPERCLASS", found.getSuperClass().toString().toStdString());
    }
    w.endStartTag();
    if (found.isAssociation()) booleanQualifier(w, "Association");
    const std::vector<const cim::CIMClass*> chain = lineage(classes, found);
    for (std::size_t i = 0; i < chain.size(); ++i) {
      for (const cim::CIMPropertyDecl& p : chain[i]->getProperties()) {
        if (!redeclaredBelow(chain, i, p.getName())) property(w, p, *chain[i]);
      }
    }
    w.close("CLASS");
    w.close("IRETURNVALUE");
  });
}

std::string encodeClassError(const ClassRequest& request, int code,
                             const std::string& description) {
  return envelope(request, [&](XmlWriter& w) {
    w.open("ERROR");
    w.attribute("CODE", std::to_string(code));
    w.attribute("DESCRIPTION", description);
    w.endEmpty();
  });
}

}  // namespace server
}  // namespace vela
