#ifndef VELA_CIM_EMBEDDED_VALUEELEMENTS_H
#define VELA_CIM_EMBEDDED_VALUEELEMENTS_H

// Walks the elements of a CIMValue with their C++ types, so that each
// encoding of values is written once for every CIM type instead of once per
// type and array-ness.

#include <type_traits>

#include "types/ValueAccess.h"
#include "vela/cim/CIMInstance.h"
#include "vela/cim/CIMObjectPath.h"
#include "vela/cim/CIMValue.h"
#include "vela/cim/Exception.h"

namespace cim {
namespace embedded {

namespace detail {
template <class T, class F>
void eachElementOf(const CIMValue& v, F& f) {
  if (v.isArray()) {
    Array<T> items;
    v.get(items);
    for (const T& x : items) f(x);
  } else if constexpr (std::is_same_v<T, String>) {
    f(cim::detail::ValueAccess::string(v));  // in place: keys and instances are mostly strings
  } else if constexpr (std::is_same_v<T, CIMObjectPath>) {
    f(cim::detail::ValueAccess::reference(v));
  } else {
    T x;
    v.get(x);
    f(x);
  }
}
}  // namespace detail

// Calls `f(element)` for the one element of a scalar (a string or reference
// read in place) and for each element of an array, in order, with the
// element as its C++ type (UInt8 ... Int64,
// Real32, Real64, Bool, Char16, String, CIMDateTime, CIMObjectPath,
// CIMInstance). A NULL value has no elements.
// Throws: CIMException CIM_ERR_NOT_SUPPORTED for an embedded class value.
template <class F>
void forEachElement(const CIMValue& v, F&& f) {
  if (v.isNull()) return;
  switch (v.getType()) {
    case CIMDataType::UINT8:
      detail::eachElementOf<UInt8>(v, f);
      return;
    case CIMDataType::SINT8:
      detail::eachElementOf<Int8>(v, f);
      return;
    case CIMDataType::UINT16:
      detail::eachElementOf<UInt16>(v, f);
      return;
    case CIMDataType::SINT16:
      detail::eachElementOf<Int16>(v, f);
      return;
    case CIMDataType::UINT32:
      detail::eachElementOf<UInt32>(v, f);
      return;
    case CIMDataType::SINT32:
      detail::eachElementOf<Int32>(v, f);
      return;
    case CIMDataType::UINT64:
      detail::eachElementOf<UInt64>(v, f);
      return;
    case CIMDataType::SINT64:
      detail::eachElementOf<Int64>(v, f);
      return;
    case CIMDataType::STRING:
      detail::eachElementOf<String>(v, f);
      return;
    case CIMDataType::BOOLEAN:
      detail::eachElementOf<Bool>(v, f);
      return;
    case CIMDataType::REAL32:
      detail::eachElementOf<Real32>(v, f);
      return;
    case CIMDataType::REAL64:
      detail::eachElementOf<Real64>(v, f);
      return;
    case CIMDataType::DATETIME:
      detail::eachElementOf<CIMDateTime>(v, f);
      return;
    case CIMDataType::CHAR16:
      detail::eachElementOf<Char16>(v, f);
      return;
    case CIMDataType::REFERENCE:
      detail::eachElementOf<CIMObjectPath>(v, f);
      return;
    case CIMDataType::EMBEDDEDINSTANCE:
      detail::eachElementOf<CIMInstance>(v, f);
      return;
    default:
      throw CIMException(CIM_ERR_NOT_SUPPORTED,
                         String("the embedded repository cannot hold a value of type ") +
                             v.getCIMDataType().toString());
  }
}

}  // namespace embedded
}  // namespace cim

#endif
