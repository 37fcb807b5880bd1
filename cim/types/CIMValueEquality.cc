#include "types/ValueData.h"
#include "vela/cim/CIMValue.h"

namespace cim {

namespace {

// Same numeric value, whichever of Int64 / UInt64 each side holds.
bool sameInteger(const detail::ValueData::Payload& a, const detail::ValueData::Payload& b) {
  const Int64* ai = std::get_if<Int64>(&a);
  const Int64* bi = std::get_if<Int64>(&b);
  if (ai && bi) return *ai == *bi;
  if (!ai && !bi) return std::get<UInt64>(a) == std::get<UInt64>(b);
  const Int64 signedSide = ai ? *ai : *bi;
  const UInt64 unsignedSide = ai ? std::get<UInt64>(b) : std::get<UInt64>(a);
  return signedSide >= 0 && static_cast<UInt64>(signedSide) == unsignedSide;
}

}  // namespace

bool operator==(const CIMValue& a, const CIMValue& b) {
  if (!a.m_data || !b.m_data) return !a.m_data && !b.m_data;
  if (a.m_data->untypedNumeric || b.m_data->untypedNumeric) {
    // A numeric key whose wire text carried no type matches an integer of any
    // type with the same value, so a decoded path equals the one created.
    return !a.m_isArray && !b.m_isArray && CIMDataType(a.m_type).isIntegerType() &&
           CIMDataType(b.m_type).isIntegerType() &&
           sameInteger(a.m_data->payload, b.m_data->payload);
  }
  return a.m_type == b.m_type && a.m_isArray == b.m_isArray &&
         a.m_data->payload == b.m_data->payload;
}

}  // namespace cim
