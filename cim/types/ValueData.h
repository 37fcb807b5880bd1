#ifndef VELA_CIM_TYPES_VALUEDATA_H
#define VELA_CIM_TYPES_VALUEDATA_H

#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "vela/cim/CIMDateTime.h"
#include "vela/cim/CIMInstance.h"
#include "vela/cim/CIMObjectPath.h"
#include "vela/cim/String.h"
#include "vela/cim/Types.h"

namespace cim {
namespace detail {

// The payload of a non-NULL CIMValue. Integers are widened (unsigned types to
// UInt64, signed to Int64) and real32 is held as the double it converts to
// exactly; the CIMValue's type code says which CIM type the payload is. The
// payload can hold paths and instances that hold values again, which is why
// CIMValue reaches it through a pointer to a type it only declares.
struct ValueData {
  using Payload =
      std::variant<bool, UInt64, Int64, double, Char16, String, CIMDateTime, CIMObjectPath,
                   CIMInstance, std::vector<bool>, std::vector<UInt64>, std::vector<Int64>,
                   std::vector<double>, std::vector<Char16>, std::vector<String>,
                   std::vector<CIMDateTime>, std::vector<CIMObjectPath>, std::vector<CIMInstance>>;

  explicit ValueData(Payload p, bool untyped = false)
      : payload(std::move(p)), untypedNumeric(untyped) {}
  // The payload made in place from a value of one of its alternatives,
  // without a Payload to make first and move from.
  template <class T, class = std::enable_if_t<!std::is_same_v<std::decay_t<T>, Payload> &&
                                              !std::is_same_v<std::decay_t<T>, ValueData>>>
  explicit ValueData(T&& v)
      : payload(std::in_place_type<std::decay_t<T>>, std::forward<T>(v)), untypedNumeric(false) {}

  Payload payload;
  // Made by CIMValue::untypedNumeric: an integer of no exact CIM type.
  bool untypedNumeric;
};

// True for the array alternatives of ValueData::Payload.
template <class P>
struct IsVector : std::false_type {};
template <class E>
struct IsVector<std::vector<E>> : std::true_type {};

}  // namespace detail
}  // namespace cim

#endif
