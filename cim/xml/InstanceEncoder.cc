/*
 * Writes an instance as XML straight into the caller's XmlWriter, one property after another. For
 * each property the type picks the element and attributes through propertyForm, and writeValue
 * then adds the content. The writer is driven in a fixed order: open, attributes, endStartTag,
 * content, close. An encoding error is caught and rethrown at each level with its context in
 * front, as in "instance of A, property B: ...".
 */
#include "xml/InstanceEncoder.h"

#include <string>

#include "types/ValueAccess.h"
#include "xml/CIMXMLCodec.h"
#include "xml/ValueEncoder.h"

namespace cim {
namespace xml {

namespace {

// The element, TYPE and EmbeddedObject attribute a property of `type` is
// written with.
struct PropertyForm {
  const char* element;
  std::string typeName;
  const char* embeddedObject;
};

PropertyForm propertyForm(const CIMDataType& type) {
  const char* element = type.isArrayType() ? "PROPERTY.ARRAY" : "PROPERTY";
  switch (type.getType()) {
    case CIMDataType::NULLTYPE:
      return {element, "string", nullptr};
    case CIMDataType::EMBEDDEDINSTANCE:
      return {element, "string", "instance"};
    case CIMDataType::EMBEDDEDCLASS:
      return {element, "string", "object"};
    case CIMDataType::REFERENCE:
      return {type.isArrayType() ? "PROPERTY.ARRAY" : "PROPERTY.REFERENCE", "reference", nullptr};
    default:
      return {element, CIMDataType::typeName(type.getType()).toStdString(), nullptr};
  }
}

void writePropertyElement(XmlWriter& w, const CIMProperty& property) {
  const CIMValue& value = property.getValue();
  const CIMDataType type = value.isNull() ? property.getDataType() : value.getCIMDataType();
  const PropertyForm form = propertyForm(type);
  const bool scalarReference = type.getType() == CIMDataType::REFERENCE && !type.isArrayType();

  w.open(form.element);
  w.attribute("NAME", property.getName().toString().toStdString());
  // Set only for a single reference that has a value. The path in that value may itself be null:
  // then REFERENCECLASS and the value element are both left out, and the property looks the same
  // as a NULL reference.
  const CIMObjectPath* ref =
      scalarReference && !value.isNull() ? &detail::ValueAccess::reference(value) : nullptr;
  // PROPERTY.REFERENCE already tells the type by its element name, so it gets no TYPE attribute.
  if (scalarReference) {
    if (ref && !ref->isNull()) {
      w.attribute("REFERENCECLASS", ref->getClassCIMName().toString().toStdString());
    }
  } else {
    w.attribute("TYPE", form.typeName);
  }
  if (form.embeddedObject) w.attribute("EmbeddedObject", form.embeddedObject);
  w.endStartTag();
  const bool nullReference = ref && ref->isNull();
  if (!value.isNull() && !nullReference) writeValue(w, value);
  w.close(form.element);
}

}  // namespace

void writeProperty(XmlWriter& w, const CIMProperty& property) {
  try {
    writePropertyElement(w, property);
  } catch (const CIMXMLEncodeException& e) {
    throw CIMXMLEncodeException("property " + property.getName().toString().toStdString() + ": " +
                                e.what());
  }
}

void writeInstance(XmlWriter& w, const CIMInstance& instance) {
  const String& className = instance.getClassCIMName().toString();
  // Checked before open and outside the try, so a nameless instance writes nothing and its error
  // gets no prefix here.
  if (className.empty()) throw CIMXMLEncodeException("an instance has no class name");
  w.open("INSTANCE");
  w.attribute("CLASSNAME", className.toStdString());
  w.endStartTag();
  // A throw from this loop leaves INSTANCE open in `w`, so the text written so far is incomplete.
  try {
    for (const CIMProperty& p : instance.getProperties()) writeProperty(w, p);
  } catch (const CIMXMLEncodeException& e) {
    throw CIMXMLEncodeException("instance of " + instance.getClassName().toStdString() + ", " +
                                e.what());
  }
  w.close("INSTANCE");
}

}  // namespace xml
}  // namespace cim
