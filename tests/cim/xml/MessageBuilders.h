#ifndef VELA_TESTS_XML_MESSAGEBUILDERS_H
#define VELA_TESTS_XML_MESSAGEBUILDERS_H

#include <string>

// Small hand-written CIM-XML messages for decoder cases: each wraps what it
// is given in the layers above it, the rest being well formed.
namespace xml_test {

inline std::string envelope(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\">"
         "<MESSAGE ID=\"1\" PROTOCOLVERSION=\"1.0\">" +
         body + "</MESSAGE></CIM>";
}

// An IMETHODRESPONSE to `op` holding `content` (ERROR or IRETURNVALUE).
inline std::string response(const std::string& op, const std::string& content) {
  return envelope("<SIMPLERSP><IMETHODRESPONSE NAME=\"" + op + "\">" + content +
                  "</IMETHODRESPONSE></SIMPLERSP>");
}

// A GetInstance response returning an instance of class C with `properties`.
inline std::string instanceResponse(const std::string& properties) {
  return response("GetInstance", "<IRETURNVALUE><INSTANCE CLASSNAME=\"C\">" + properties +
                                     "</INSTANCE></IRETURNVALUE>");
}

// <PROPERTY NAME="P" TYPE=type><VALUE>text</VALUE></PROPERTY>
inline std::string property(const std::string& type, const std::string& text) {
  return "<PROPERTY NAME=\"P\" TYPE=\"" + type + "\"><VALUE>" + text + "</VALUE></PROPERTY>";
}

// A CreateInstance response returning an INSTANCENAME of class C with
// `keyBindings`.
inline std::string pathResponse(const std::string& keyBindings) {
  return response("CreateInstance", "<IRETURNVALUE><INSTANCENAME CLASSNAME=\"C\">" + keyBindings +
                                        "</INSTANCENAME></IRETURNVALUE>");
}

// An IMETHODCALL of `method` on root/cimv2 with `parameters`.
inline std::string request(const std::string& method, const std::string& parameters) {
  return envelope("<SIMPLEREQ><IMETHODCALL NAME=\"" + method +
                  "\"><LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/><NAMESPACE NAME=\"cimv2\"/>"
                  "</LOCALNAMESPACEPATH>" +
                  parameters + "</IMETHODCALL></SIMPLEREQ>");
}

inline const char* const kRuleName =
    "<IPARAMVALUE NAME=\"InstanceName\"><INSTANCENAME CLASSNAME=\"C\"><KEYBINDING NAME=\"k\">"
    "<KEYVALUE>v</KEYVALUE></KEYBINDING></INSTANCENAME></IPARAMVALUE>";

}  // namespace xml_test

#endif
