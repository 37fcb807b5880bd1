/*
 * Pairs a name with a value and a CIM type that is kept apart from the value.
 */
#include "vela/cim/CIMProperty.h"

namespace cim {

CIMProperty::CIMProperty(const CIMName& name, const CIMValue& value)
    : m_name(name), m_value(value), m_type(value.getCIMDataType()) {}

CIMProperty::CIMProperty(const CIMName& name, const CIMValue& value, const CIMDataType& type)
    : m_name(name), m_value(value), m_type(type) {}

void CIMProperty::setValue(const CIMValue& value) {
  m_value = value;
  // A NULL value leaves the type alone, so the property does not lose its declared type.
  if (!value.isNull()) m_type = value.getCIMDataType();
}

bool operator==(const CIMProperty& a, const CIMProperty& b) {
  return a.m_name == b.m_name && a.m_type == b.m_type && a.m_value == b.m_value;
}

}  // namespace cim
