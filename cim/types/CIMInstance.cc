/*
 * Holds a class name, a path and a list of properties, which are found by a linear search on the
 * name. The setters return the instance so that calls can be chained, and setProperty updates a
 * property already present instead of adding a second one.
 */
#include "vela/cim/CIMInstance.h"

namespace cim {

namespace {

CIMProperty* findProperty(CIMPropertyArray& properties, const CIMName& name) {
  for (CIMProperty& p : properties) {
    if (p.getName() == name) return &p;
  }
  return nullptr;
}

}  // namespace

CIMInstance::CIMInstance() : m_path(CIMNULL) {}

CIMInstance::CIMInstance(const CIMName& className) : m_className(className), m_path(CIMNULL) {}

CIMInstance& CIMInstance::setClassName(const CIMName& className) {
  m_className = className;
  return *this;
}

CIMInstance& CIMInstance::setProperties(const CIMPropertyArray& properties) {
  m_properties = properties;
  return *this;
}

CIMInstance& CIMInstance::setProperty(const CIMName& name, const CIMValue& value) {
  if (CIMProperty* existing = findProperty(m_properties, name)) {
    existing->setValue(value);
  } else {
    m_properties.append(CIMProperty(name, value));
  }
  return *this;
}

CIMInstance& CIMInstance::setProperty(const CIMProperty& property) {
  if (CIMProperty* existing = findProperty(m_properties, property.getName())) {
    existing->setValue(property.getValue());
    // This comes after setValue, which takes over the type of a non-NULL value; the order keeps
    // the type `property` declares.
    existing->setDataType(property.getDataType());
  } else {
    m_properties.append(property);
  }
  return *this;
}

CIMValue CIMInstance::getPropertyValue(const CIMName& name) const {
  const CIMProperty* p = getProperty(name);
  // An absent property and one holding NULL look the same here; getProperty tells them apart.
  return p ? p->getValue() : CIMValue(CIMNULL);
}

const CIMProperty* CIMInstance::getProperty(const CIMName& name) const {
  for (const CIMProperty& p : m_properties) {
    if (p.getName() == name) return &p;
  }
  return nullptr;
}

bool CIMInstance::removeProperty(const CIMName& name) {
  for (auto it = m_properties.begin(); it != m_properties.end(); ++it) {
    if (it->getName() == name) {
      // Erasing may invalidate the iterator, so the search ends here.
      m_properties.erase(it);
      return true;
    }
  }
  return false;
}

bool operator==(const CIMInstance& a, const CIMInstance& b) {
  // m_path is not compared, so instances that differ only in path are equal.
  return a.m_className == b.m_className && a.m_properties == b.m_properties;
}

}  // namespace cim
