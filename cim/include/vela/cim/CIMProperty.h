#ifndef VELA_CIM_CIMPROPERTY_H
#define VELA_CIM_CIMPROPERTY_H

#include <utility>

#include "vela/cim/Array.h"
#include "vela/cim/CIMDataType.h"
#include "vela/cim/CIMName.h"
#include "vela/cim/CIMValue.h"
#include "vela/cim/Export.h"

namespace cim {

// A named value with its declared type. The type is that of the value unless
// given explicitly, so a NULL property can still say what it would hold.
class VELA_CIM_EXPORT CIMProperty {
 public:
  CIMProperty() : m_value(CIMNULL) {}
  CIMProperty(const CIMName& name, const CIMValue& value);
  // The same, taking over `name` and `value` (decoders build many).
  CIMProperty(CIMName&& name, CIMValue&& value)
      : m_name(std::move(name)), m_value(std::move(value)), m_type(m_value.getCIMDataType()) {}
  CIMProperty(const CIMName& name, const CIMValue& value, const CIMDataType& type);

  // The name with the spelling it was given.
  const CIMName& getName() const { return m_name; }
  void setName(const CIMName& name) { m_name = name; }
  const CIMValue& getValue() const { return m_value; }
  // Sets the value; the declared type follows a non-NULL value.
  void setValue(const CIMValue& value);
  const CIMDataType& getDataType() const { return m_type; }
  void setDataType(const CIMDataType& type) { m_type = type; }

  // Same name (ignoring case), type and value.
  friend VELA_CIM_EXPORT bool operator==(const CIMProperty& a, const CIMProperty& b);
  friend bool operator!=(const CIMProperty& a, const CIMProperty& b) { return !(a == b); }

 private:
  CIMName m_name;
  CIMValue m_value;
  CIMDataType m_type;
};

typedef Array<CIMProperty> CIMPropertyArray;

}  // namespace cim

#endif
