#ifndef VELA_CIM_TYPES_VALUEACCESS_H
#define VELA_CIM_TYPES_VALUEACCESS_H

// The payload of a CIMValue read in place. get() and toXxx() return copies;
// the codec and the store write values by the million and only need to look.

#include "types/ValueData.h"
#include "vela/cim/CIMObjectPath.h"
#include "vela/cim/CIMValue.h"
#include "vela/cim/String.h"

namespace cim {
namespace detail {

struct ValueAccess {
  // The string of a scalar string value; valid while `value`, or a copy of
  // it, lives. Throws: ValueCastException, as get(String&), for any other.
  static const String& string(const CIMValue& value) {
    if (value.isNull() || value.getType() != CIMDataType::STRING || value.isArray()) {
      String copy;
      value.get(copy);
    }
    return std::get<String>(value.m_data->payload);
  }
  // The path of a scalar reference value; as string().
  static const CIMObjectPath& reference(const CIMValue& value) {
    if (value.isNull() || value.getType() != CIMDataType::REFERENCE || value.isArray()) {
      CIMObjectPath copy;
      value.get(copy);
    }
    return std::get<CIMObjectPath>(value.m_data->payload);
  }
};

}  // namespace detail
}  // namespace cim

#endif
