#include "RequestCheck.h"

#include <pugixml.hpp>

#include <cctype>
#include <cstring>

#include "Utf8Check.h"
#include "vela/cim/Exception.h"
#include "vela/cim/String.h"
#include "vela/cim/URL.h"

namespace vela {
namespace server {

namespace {

using cim::String;
using cim::xml::OperationRequest;

bool sameIgnoringCase(const std::string& a, const std::string& b) {
  return String(a).equalsIgnoreCase(String(b));
}

std::string trimmed(const std::string& s) {
  const std::size_t begin = s.find_first_not_of(" \t");
  if (begin == std::string::npos) return std::string();
  return s.substr(begin, s.find_last_not_of(" \t") - begin + 1);
}

CheckedRequest reject(int status, const char* cimError, std::string detail) {
  return Rejection{status, cimError, std::move(detail)};
}

// A CIM method name: a letter or "_", then letters, digits and "_".
bool isIdentifier(const std::string& name) {
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

bool isServedOperation(const std::string& name) {
  try {
    cim::xml::operationFromName(name);
    return true;
  } catch (const cim::CIMXMLParseException&) {
    return false;
  }
}

// "root/cimv2" from LOCALNAMESPACEPATH's NAMESPACE elements.
std::string namespaceOf(pugi::xml_node call) {
  std::string ns;
  for (pugi::xml_node part : call.child("LOCALNAMESPACEPATH").children("NAMESPACE")) {
    if (!ns.empty()) ns += '/';
    ns += part.attribute("NAME").value();
  }
  return ns;
}

}  // namespace

CheckedRequest checkRequest(const CimHeaders& headers, const std::string& body,
                            const cim::xml::DecodeLimits& limits) {
  if (headers.cimProtocolVersion) {
    const std::string version = trimmed(*headers.cimProtocolVersion);
    if (version.compare(0, 2, "1.") != 0 && version != "1") {
      return reject(501, "unsupported-protocol-version",
                    "CIMProtocolVersion is not 1.x");
    }
  }
  if (!headers.cimOperation || !sameIgnoringCase(trimmed(*headers.cimOperation), "MethodCall")) {
    return reject(400, "unsupported-operation", "CIMOperation is not MethodCall");
  }
  if (!headers.cimMethod) return reject(400, "header-mismatch", "no CIMMethod header");
  if (!headers.cimObject) return reject(400, "header-mismatch", "no CIMObject header");
  const std::optional<std::string> method = cim::percentDecode(trimmed(*headers.cimMethod));
  const std::optional<std::string> object = cim::percentDecode(trimmed(*headers.cimObject));
  if (!method || !object) {
    return reject(400, "header-mismatch", "bad percent-escape in a CIM header");
  }

  const std::size_t notUtf8 = firstByteNotXmlUtf8(body);
  if (notUtf8 != std::string::npos) {
    return reject(400, "request-not-well-formed",
                  "byte " + std::to_string(notUtf8) +
                      " is not UTF-8, or a control character XML does not allow");
  }
  pugi::xml_document document;
  const pugi::xml_parse_result parsed = document.load_buffer(
      body.data(), body.size(), pugi::parse_default | pugi::parse_declaration);
  if (!parsed) {
    return reject(400, "request-not-well-formed",
                  std::string("XML error: ") + parsed.description() + " at byte " +
                      std::to_string(parsed.offset));
  }
  const pugi::xml_node message = document.child("CIM").child("MESSAGE");
  const pugi::xml_node simple = message.child("SIMPLEREQ");
  if (const pugi::xml_node extrinsic = simple.child("METHODCALL")) {
    const std::string name = extrinsic.attribute("NAME").value();
    if (!isIdentifier(name)) return reject(400, "request-not-valid", "METHODCALL without a method name");
    if (!sameIgnoringCase(name, *method)) {
      return reject(400, "header-mismatch",
                    "CIMMethod \"" + *method + "\" but the body calls \"" + name + "\"");
    }
    return UnservedMethod{message.attribute("ID").value(), name, false};
  }
  const pugi::xml_node call = simple.child("IMETHODCALL");
  if (!call) {
    return reject(400, "request-not-valid", "no CIM/MESSAGE/SIMPLEREQ/IMETHODCALL");
  }
  const std::string name = call.attribute("NAME").value();
  if (!isIdentifier(name)) return reject(400, "request-not-valid", "IMETHODCALL without a method name");
  if (!sameIgnoringCase(name, *method)) {
    return reject(400, "header-mismatch",
                  "CIMMethod \"" + *method + "\" but the body calls \"" + name + "\"");
  }
  const std::string ns = namespaceOf(call);
  if (!sameIgnoringCase(ns, *object)) {
    return reject(400, "header-mismatch",
                  "CIMObject \"" + *object + "\" but the body names namespace \"" + ns + "\"");
  }
  if (sameIgnoringCase(name, "GetClass")) {
    const std::optional<ClassRequest> request = decodeClassRequest(message, call, String(ns));
    if (!request) return reject(400, "request-not-valid", "GetClass without a ClassName");
    return *request;
  }
  if (!isServedOperation(name)) return UnservedMethod{message.attribute("ID").value(), name, true};
  try {
    return cim::xml::decodeRequest(body, limits);
  } catch (const cim::Exception& e) {
    // CIMXMLParseException, or a value the decoder could not build.
    return reject(400, "request-not-valid", e.what());
  }
}

}  // namespace server
}  // namespace vela
