/*
 * heldReferences passes each reference property to referenceTarget, which joins class key,
 * namespace key and key text with NULs into one string to look up by equality.
 */
#include "ReferenceIndex.h"

#include "KeyText.h"

namespace cim {
namespace embedded {

std::string referenceTarget(const CIMObjectPath& ref, const String& nsKey) {
  // A reference without a namespace takes the holder's, so short and full references to one object
  // give equal text.
  const String targetNs = ref.getNameSpace().empty() ? nsKey : namespaceKey(ref.getNameSpace());
  std::string text = classKey(ref.getClassCIMName()).toStdString();
  text += '\0';
  text += targetNs.toStdString();
  text += '\0';
  text += keyText(ref, targetNs);
  return text;
}

std::vector<HeldReference> heldReferences(const CIMInstance& instance, const String& nsKey) {
  std::vector<HeldReference> held;
  for (const CIMProperty& p : instance.getProperties()) {
    const CIMValue& v = p.getValue();
    if (v.isNull() || v.isArray() || v.getType() != CIMDataType::REFERENCE) continue;
    held.push_back(
        HeldReference{p.getName().toString(), referenceTarget(v.toCIMObjectPath(), nsKey)});
  }
  return held;
}

}  // namespace embedded
}  // namespace cim
