/*
 * Writes object paths as CIM-XML through an XmlWriter. writePathForm picks the wrapper from the
 * host and namespace of the path, and writeInstanceName writes the class and keys inside it. A key
 * that is a reference goes through writeValueReference back to writePathForm, so paths nest as
 * deep as their keys do. Elements are written as the walk proceeds, so an exception can leave w
 * with started elements that were not closed.
 */
#include "xml/PathEncoder.h"

#include <string>
#include <string_view>

#include "types/ValueAccess.h"
#include "xml/CIMXMLCodec.h"
#include "xml/ValueEncoder.h"

namespace cim {
namespace xml {

namespace {

// The VALUETYPE of a key of `type`, and whether TYPE must be given too for
// the value to come back with the same type.
struct KeyValueForm {
  const char* valueType;
  bool withType;
};

KeyValueForm keyValueForm(const CIMValue& value) {
  switch (value.getType()) {
    case CIMDataType::STRING:
      return {"string", false};
    case CIMDataType::BOOLEAN:
      return {"boolean", false};
    case CIMDataType::CHAR16:
    case CIMDataType::DATETIME:
      // Without TYPE the decoder would take either of these for a plain string.
      return {"string", true};
    default:
      // Only numbers get this far, because writeKeyBinding refuses or diverts the other types
      // first. A uint8 key 7 goes out with TYPE="uint8"; an untyped 7 goes out without TYPE and is
      // read back as untyped.
      return {"numeric", !value.isUntypedNumeric()};
  }
}

void writeKeyBinding(XmlWriter& w, const CIMObjectPath& path, const CIMProperty& key) {
  const CIMValue& value = key.getValue();
  const CIMDataType::Type type = value.getType();
  auto refuse = [&](const char* why) {
    throw CIMXMLEncodeException("key " + key.getName().toString().toStdString() + " of " +
                                path.getClassName().toStdString() + " " + why);
  };
  // These three checks stand before the first open, so a key refused by them leaves nothing of
  // itself in w.
  if (value.isNull()) refuse("has no value");
  if (value.isArray()) refuse("holds an array, which cannot be a key");
  if (type == CIMDataType::EMBEDDEDINSTANCE) refuse("holds an embedded instance");

  w.open("KEYBINDING");
  w.attribute("NAME", key.getName().toString().toStdString());
  w.endStartTag();
  if (type == CIMDataType::REFERENCE) {
    writeValueReference(w, detail::ValueAccess::reference(value));
  } else {
    const KeyValueForm form = keyValueForm(value);
    w.open("KEYVALUE");
    w.attribute("VALUETYPE", form.valueType);
    if (form.withType) w.attribute("TYPE", CIMDataType::typeName(type).toStdString());
    w.endStartTag();
    // The error from the value's text is thrown again through refuse, so that the message names
    // the key and the class.
    try {
      writeScalarText(w, value);
    } catch (const CIMXMLEncodeException& e) {
      refuse(e.what());
    }
    w.close("KEYVALUE");
  }
  w.close("KEYBINDING");
}

}  // namespace

void writeLocalNamespacePath(XmlWriter& w, const String& nameSpace) {
  const std::string& ns = nameSpace.toStdString();
  w.start("LOCALNAMESPACEPATH");
  bool any = false;
  std::size_t begin = 0;
  // For "root/cimv2" begin goes 0, 5, 11 and the loop ends, since 11 is past the size of 10. In
  // "/root//cimv2/" the empty stretches have end == begin and write nothing.
  while (begin <= ns.size()) {
    std::size_t end = ns.find('/', begin);
    if (end == std::string::npos) end = ns.size();
    if (end > begin) {
      w.open("NAMESPACE");
      w.attribute("NAME", std::string_view(ns).substr(begin, end - begin));
      w.endEmpty();
      any = true;
    }
    begin = end + 1;
  }
  // Reached for "" and for "/"; the LOCALNAMESPACEPATH start tag is already in w by then.
  if (!any) throw CIMXMLEncodeException("the namespace \"" + ns + "\" has no name in it");
  w.close("LOCALNAMESPACEPATH");
}

void writeInstanceName(XmlWriter& w, const CIMObjectPath& path) {
  if (path.isNull()) throw CIMXMLEncodeException("an instance path is null");
  const String& className = path.getClassCIMName().toString();
  if (className.empty()) {
    throw CIMXMLEncodeException("the instance path " + path.toString().toStdString() +
                                " has no class name");
  }
  w.open("INSTANCENAME");
  w.attribute("CLASSNAME", className.toStdString());
  w.endStartTag();
  for (const CIMProperty& key : path.getKeys()) writeKeyBinding(w, path, key);
  w.close("INSTANCENAME");
}

namespace {

void writeClassName(XmlWriter& w, const CIMObjectPath& path) {
  w.open("CLASSNAME");
  w.attribute("NAME", path.getClassName().toStdString());
  w.endEmpty();
}

}  // namespace

void writePathForm(XmlWriter& w, const CIMObjectPath& path, bool isClass) {
  if (path.isNull()) throw CIMXMLEncodeException("a path is null");
  // The innermost element is the same in all three forms below; only what is wrapped around it
  // differs.
  const auto name = [&] { isClass ? writeClassName(w, path) : writeInstanceName(w, path); };
  if (!path.getHost().empty()) {
    // NAMESPACEPATH holds HOST followed by LOCALNAMESPACEPATH, so a host alone has no form to go
    // out in.
    if (path.getNameSpace().empty()) {
      throw CIMXMLEncodeException("the path " + path.toString().toStdString() +
                                  " names a host but no namespace");
    }
    const char* element = isClass ? "CLASSPATH" : "INSTANCEPATH";
    w.start(element);
    w.start("NAMESPACEPATH");
    w.textElement("HOST", path.getHost().toStdString());
    writeLocalNamespacePath(w, path.getNameSpace());
    w.close("NAMESPACEPATH");
    name();
    w.close(element);
  } else if (!path.getNameSpace().empty()) {
    const char* element = isClass ? "LOCALCLASSPATH" : "LOCALINSTANCEPATH";
    w.start(element);
    writeLocalNamespacePath(w, path.getNameSpace());
    name();
    w.close(element);
  } else {
    name();
  }
}

void writeValueReference(XmlWriter& w, const CIMObjectPath& ref) {
  if (ref.isNull()) throw CIMXMLEncodeException("a reference is null");
  w.start("VALUE.REFERENCE");
  // The fixed false makes this an instance form in every case; decodeValueReference refuses class
  // references.
  writePathForm(w, ref, false);
  w.close("VALUE.REFERENCE");
}

}  // namespace xml
}  // namespace cim
