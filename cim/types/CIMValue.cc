/*
 * Stores one CIM value, scalar or array, as a type code, an array flag and a shared payload that
 * is const once built, and reads it back under type checks. The Traits table ties each C++ type to
 * its CIM type and to the payload alternative that holds it, so constructors and get() agree on
 * storage. Values come out through readScalar, readInteger or readArray, which throw
 * ValueCastException on a mismatch. Integers made by untypedNumeric are treated more loosely: they
 * read as any integer type whose range holds them.
 */
#include "vela/cim/CIMValue.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <type_traits>

#include "types/ValueData.h"
#include "vela/cim/CIMInstance.h"
#include "vela/cim/CIMObjectPath.h"
#include "vela/cim/Exception.h"

namespace cim {

namespace {

using detail::ValueData;
using Type = CIMDataType::Type;

// The CIM type each C++ type makes, and the payload alternative that holds it.
template <class T>
struct Traits;
// Integers are widened to 64 bits and reals to double, so a few payload alternatives serve many
// types and the original width lives only in the type code. A type added here also needs its own
// constructor and get() lines below.
#define VELA_CIM_VALUE_TRAITS(CppType, Code, StoredType) \
  template <>                                            \
  struct Traits<CppType> {                               \
    static constexpr Type type = CIMDataType::Code;      \
    using Stored = StoredType;                           \
  }
VELA_CIM_VALUE_TRAITS(Bool, BOOLEAN, bool);
VELA_CIM_VALUE_TRAITS(bool, BOOLEAN, bool);
VELA_CIM_VALUE_TRAITS(UInt8, UINT8, UInt64);
VELA_CIM_VALUE_TRAITS(Int8, SINT8, Int64);
VELA_CIM_VALUE_TRAITS(UInt16, UINT16, UInt64);
VELA_CIM_VALUE_TRAITS(Int16, SINT16, Int64);
VELA_CIM_VALUE_TRAITS(UInt32, UINT32, UInt64);
VELA_CIM_VALUE_TRAITS(Int32, SINT32, Int64);
// unsigned long and UInt64 have separate entries, as do long and Int64, so they must be distinct
// C++ types; otherwise the specialisations would be duplicates and fail to compile.
VELA_CIM_VALUE_TRAITS(unsigned long, UINT64, UInt64);
VELA_CIM_VALUE_TRAITS(long, SINT64, Int64);
VELA_CIM_VALUE_TRAITS(UInt64, UINT64, UInt64);
VELA_CIM_VALUE_TRAITS(Int64, SINT64, Int64);
VELA_CIM_VALUE_TRAITS(Real32, REAL32, double);
VELA_CIM_VALUE_TRAITS(Real64, REAL64, double);
VELA_CIM_VALUE_TRAITS(Char16, CHAR16, Char16);
VELA_CIM_VALUE_TRAITS(String, STRING, String);
VELA_CIM_VALUE_TRAITS(CIMDateTime, DATETIME, CIMDateTime);
VELA_CIM_VALUE_TRAITS(CIMObjectPath, REFERENCE, CIMObjectPath);
VELA_CIM_VALUE_TRAITS(CIMInstance, EMBEDDEDINSTANCE, CIMInstance);
#undef VELA_CIM_VALUE_TRAITS

template <class T>
std::shared_ptr<const ValueData> scalarData(const T& v) {
  using Stored = typename Traits<T>::Stored;
  return std::make_shared<const ValueData>(Stored(v));
}

template <class T>
std::shared_ptr<const ValueData> arrayData(const Array<T>& v) {
  using Stored = typename Traits<T>::Stored;
  std::vector<Stored> stored;
  stored.reserve(v.size());
  // Elements are widened one by one: an Array<UInt8> holding 1 and 2 becomes a vector of two
  // UInt64.
  for (const T& x : v) stored.push_back(Stored(x));
  return std::make_shared<const ValueData>(std::move(stored));
}

std::string typeText(Type type, bool isArray) {
  return CIMDataType::typeName(type).toStdString() + (isArray ? "[]" : "");
}

// What get() and toXxx() see of the value: enough to check and to read.
struct Source {
  Type type;
  bool isArray;
  const ValueData* data;  // null for the NULL value
};

[[noreturn]] void castError(const Source& s, Type want, bool wantArray) {
  const std::string have = s.data ? typeText(s.type, s.isArray) : std::string("NULL");
  throw ValueCastException("CIMValue: cannot read a " + have + " value as " +
                           typeText(want, wantArray));
}

// The payload alternative `Stored`, once the value is of type `want` with
// array-ness `wantArray`. Throws: ValueCastException otherwise.
template <class Stored>
const Stored& payloadAs(const Source& s, Type want, bool wantArray) {
  // Nothing is widened on reading: a typed uint8 does not read as uint16. The type code has to be
  // compared because std::get could not tell the two apart, as both are stored as UInt64.
  if (!s.data || s.type != want || s.isArray != wantArray) castError(s, want, wantArray);
  return std::get<Stored>(s.data->payload);
}

template <class T>
T readScalar(const Source& s) {
  return T(payloadAs<typename Traits<T>::Stored>(s, Traits<T>::type, false));
}

// True when `v` lies in the range of T.
template <class T, class V>
bool fitsIn(V v) {
  // Signedness is settled before comparing, since a mixed comparison in C++ can turn a negative
  // number into a large unsigned one.
  if constexpr (std::is_signed_v<V> == std::is_signed_v<T>) {
    return v >= std::numeric_limits<T>::min() && v <= std::numeric_limits<T>::max();
  } else if constexpr (std::is_signed_v<V>) {
    // For uint8, -1 stops at the first test and 300 fails against 255.
    return v >= 0 && static_cast<std::make_unsigned_t<V>>(v) <= std::numeric_limits<T>::max();
  } else {
    // The maximum of T is not negative, so the cast keeps its value; 200 fails for sint8, whose
    // maximum is 127.
    return v <= static_cast<std::make_unsigned_t<T>>(std::numeric_limits<T>::max());
  }
}

template <class T, class V>
T narrowUntyped(V v) {
  if (!fitsIn<T>(v)) {
    throw ValueCastException("CIMValue: the untyped numeric value " + std::to_string(v) +
                             " does not fit " + typeText(Traits<T>::type, false));
  }
  return static_cast<T>(v);
}

// An integer read. An untyped numeric value is accepted for every integer
// type whose range holds it; a typed one only for its own type.
template <class T>
T readInteger(const Source& s) {
  static_assert(std::is_integral_v<T>, "integer targets only");
  // Typed and NULL values take the strict path. An untyped 200 goes on to the range check, so it
  // reads as uint8 or sint16 but throws for sint8.
  if (!s.data || !s.data->untypedNumeric) return readScalar<T>(s);
  if (const Int64* i = std::get_if<Int64>(&s.data->payload)) return narrowUntyped<T>(*i);
  // An untyped payload that is not Int64 is UInt64, the only other kind untypedNumeric stores.
  return narrowUntyped<T>(std::get<UInt64>(s.data->payload));
}

template <class T>
Array<T> readArray(const Source& s) {
  using Stored = typename Traits<T>::Stored;
  // A scalar does not read as a one-element array, nor NULL as an empty one; both throw.
  const std::vector<Stored>& stored = payloadAs<std::vector<Stored>>(s, Traits<T>::type, true);
  Array<T> out;
  out.reserve(stored.size());
  for (const auto& x : stored) out.push_back(static_cast<T>(x));
  return out;
}

}  // namespace

CIMValue::CIMValue(CIMDataType::Type type, bool isArray, std::shared_ptr<const ValueData> data)
    : m_type(type), m_isArray(isArray), m_data(std::move(data)) {}

// The missing payload is what marks NULL; the readers test it before the type.
CIMValue::CIMValue(CIMNULL_t) : CIMValue(CIMDataType::NULLTYPE, false, nullptr) {}

// Each use defines one ordinary constructor overload whose type code comes from Traits, so the
// code and the stored payload cannot disagree.
#define VELA_CIM_VALUE_SCALAR(CppType) \
  CIMValue::CIMValue(CppType v) : CIMValue(Traits<CppType>::type, false, scalarData(v)) {}
#define VELA_CIM_VALUE_SCALAR_REF(CppType) \
  CIMValue::CIMValue(const CppType& v) : CIMValue(Traits<CppType>::type, false, scalarData(v)) {}
#define VELA_CIM_VALUE_ARRAY(CppType)         \
  CIMValue::CIMValue(const Array<CppType>& v) \
      : CIMValue(Traits<CppType>::type, true, arrayData(v)) {}

VELA_CIM_VALUE_SCALAR(Bool)
VELA_CIM_VALUE_SCALAR(bool)
VELA_CIM_VALUE_SCALAR(UInt8)
VELA_CIM_VALUE_SCALAR(Int8)
VELA_CIM_VALUE_SCALAR(UInt16)
VELA_CIM_VALUE_SCALAR(Int16)
VELA_CIM_VALUE_SCALAR(UInt32)
VELA_CIM_VALUE_SCALAR(Int32)
VELA_CIM_VALUE_SCALAR(unsigned long)
VELA_CIM_VALUE_SCALAR(long)
VELA_CIM_VALUE_SCALAR(UInt64)
VELA_CIM_VALUE_SCALAR(Int64)
VELA_CIM_VALUE_SCALAR(Real32)
VELA_CIM_VALUE_SCALAR(Real64)
VELA_CIM_VALUE_SCALAR(Char16)
VELA_CIM_VALUE_SCALAR_REF(String)
VELA_CIM_VALUE_SCALAR_REF(CIMDateTime)
VELA_CIM_VALUE_SCALAR_REF(CIMObjectPath)
VELA_CIM_VALUE_SCALAR_REF(CIMInstance)

CIMValue::CIMValue(const char* v) : CIMValue(String(v)) {}

// The payload is built directly, because scalarData takes a const reference and would copy the
// string.
CIMValue::CIMValue(String&& v)
    : CIMValue(Traits<String>::type, false, std::make_shared<const ValueData>(std::move(v))) {}

CIMValue::CIMValue(CIMObjectPath&& v)
    : CIMValue(Traits<CIMObjectPath>::type, false,
               std::make_shared<const ValueData>(std::move(v))) {}

// bool, long and unsigned long have scalar constructors above but no array ones here; Bool, Int64
// and UInt64 arrays cover those types.
VELA_CIM_VALUE_ARRAY(Bool)
VELA_CIM_VALUE_ARRAY(UInt8)
VELA_CIM_VALUE_ARRAY(Int8)
VELA_CIM_VALUE_ARRAY(UInt16)
VELA_CIM_VALUE_ARRAY(Int16)
VELA_CIM_VALUE_ARRAY(UInt32)
VELA_CIM_VALUE_ARRAY(Int32)
VELA_CIM_VALUE_ARRAY(UInt64)
VELA_CIM_VALUE_ARRAY(Int64)
VELA_CIM_VALUE_ARRAY(Real32)
VELA_CIM_VALUE_ARRAY(Real64)
VELA_CIM_VALUE_ARRAY(Char16)
VELA_CIM_VALUE_ARRAY(String)
VELA_CIM_VALUE_ARRAY(CIMDateTime)
VELA_CIM_VALUE_ARRAY(CIMObjectPath)
VELA_CIM_VALUE_ARRAY(CIMInstance)

#undef VELA_CIM_VALUE_SCALAR
#undef VELA_CIM_VALUE_SCALAR_REF
#undef VELA_CIM_VALUE_ARRAY

CIMValue CIMValue::untypedNumeric(const String& text) {
  const std::string& s = text.toStdString();
  const bool negative = !s.empty() && s[0] == '-';
  const std::size_t firstDigit = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
  // This starts false when no digit follows the sign, so "", "-" and "+" are refused. The whole
  // text is checked here because strtoll and strtoull would skip leading spaces and stop quietly
  // at the first character that is not a digit.
  bool allDigits = firstDigit < s.size();
  for (std::size_t i = firstDigit; i < s.size(); ++i)
    allDigits = allDigits && s[i] >= '0' && s[i] <= '9';
  if (!allDigits) {
    throw ValueCastException("CIMValue::untypedNumeric: \"" + s + "\" is not an integer");
  }
  // The conversions set errno only on failure, so an ERANGE left from earlier would otherwise be
  // taken for this one.
  errno = 0;
  if (negative) {
    const long long v = std::strtoll(s.c_str(), nullptr, 10);
    if (errno == ERANGE) {
      throw ValueCastException("CIMValue::untypedNumeric: " + s + " is below the sint64 range");
    }
    return CIMValue(CIMDataType::SINT64, false, std::make_shared<const ValueData>(Int64{v}, true));
  }
  const unsigned long long v = std::strtoull(s.c_str() + firstDigit, nullptr, 10);
  if (errno == ERANGE) {
    throw ValueCastException("CIMValue::untypedNumeric: " + s + " is above the uint64 range");
  }
  // sint64 is preferred where it fits: 9223372036854775807 gives sint64 and 9223372036854775808
  // gives uint64. getType() reports this choice, but readInteger goes by range instead.
  if (v <= static_cast<UInt64>(std::numeric_limits<Int64>::max())) {
    return CIMValue(CIMDataType::SINT64, false,
                    std::make_shared<const ValueData>(static_cast<Int64>(v), true));
  }
  return CIMValue(CIMDataType::UINT64, false, std::make_shared<const ValueData>(UInt64{v}, true));
}

CIMDataType::Type CIMValue::getType() const { return m_type; }

CIMDataType CIMValue::getCIMDataType() const { return CIMDataType(m_type, m_isArray); }

bool CIMValue::isArray() const { return m_isArray; }

std::size_t CIMValue::getArraySize() const {
  // NULL counts 0 and a scalar counts 1, so only arrays reach the visitor.
  if (!m_data) return 0;
  if (!m_isArray) return 1;
  return std::visit(
      [](const auto& p) -> std::size_t {
        // The test is made at compile time because the visitor must compile for every alternative,
        // and one such as bool has no size().
        if constexpr (detail::IsVector<std::decay_t<decltype(p)>>::value) {
          return p.size();
        } else {
          return 1;
        }
      },
      m_data->payload);
}

bool CIMValue::isUntypedNumeric() const { return m_data && m_data->untypedNumeric; }

// The reader checks the value before anything is assigned, so `out` keeps its old content when the
// reader throws. The temporary Source holds a raw pointer, which stays valid because m_data owns
// the payload during the call.
#define VELA_CIM_VALUE_GET(CppType, Reader)                   \
  void CIMValue::get(CppType& out) const {                    \
    out = Reader<CppType>({m_type, m_isArray, m_data.get()}); \
  }
#define VELA_CIM_VALUE_GET_ARRAY(CppType)                        \
  void CIMValue::get(Array<CppType>& out) const {                \
    out = readArray<CppType>({m_type, m_isArray, m_data.get()}); \
  }

// Only the integer types use readInteger; Bool, reals and the rest need an exact type match, so an
// untyped number cannot be read as a real.
VELA_CIM_VALUE_GET(Bool, readScalar)
VELA_CIM_VALUE_GET(bool, readScalar)
VELA_CIM_VALUE_GET(UInt8, readInteger)
VELA_CIM_VALUE_GET(Int8, readInteger)
VELA_CIM_VALUE_GET(UInt16, readInteger)
VELA_CIM_VALUE_GET(Int16, readInteger)
VELA_CIM_VALUE_GET(UInt32, readInteger)
VELA_CIM_VALUE_GET(Int32, readInteger)
VELA_CIM_VALUE_GET(unsigned long, readInteger)
VELA_CIM_VALUE_GET(long, readInteger)
VELA_CIM_VALUE_GET(UInt64, readInteger)
VELA_CIM_VALUE_GET(Int64, readInteger)
VELA_CIM_VALUE_GET(Real32, readScalar)
VELA_CIM_VALUE_GET(Real64, readScalar)
VELA_CIM_VALUE_GET(Char16, readScalar)
VELA_CIM_VALUE_GET(String, readScalar)
VELA_CIM_VALUE_GET(CIMDateTime, readScalar)
VELA_CIM_VALUE_GET(CIMObjectPath, readScalar)
VELA_CIM_VALUE_GET(CIMInstance, readScalar)
VELA_CIM_VALUE_GET_ARRAY(Bool)
VELA_CIM_VALUE_GET_ARRAY(UInt8)
VELA_CIM_VALUE_GET_ARRAY(Int8)
VELA_CIM_VALUE_GET_ARRAY(UInt16)
VELA_CIM_VALUE_GET_ARRAY(Int16)
VELA_CIM_VALUE_GET_ARRAY(UInt32)
VELA_CIM_VALUE_GET_ARRAY(Int32)
VELA_CIM_VALUE_GET_ARRAY(UInt64)
VELA_CIM_VALUE_GET_ARRAY(Int64)
VELA_CIM_VALUE_GET_ARRAY(Real32)
VELA_CIM_VALUE_GET_ARRAY(Real64)
VELA_CIM_VALUE_GET_ARRAY(Char16)
VELA_CIM_VALUE_GET_ARRAY(String)
VELA_CIM_VALUE_GET_ARRAY(CIMDateTime)
VELA_CIM_VALUE_GET_ARRAY(CIMObjectPath)
VELA_CIM_VALUE_GET_ARRAY(CIMInstance)

#undef VELA_CIM_VALUE_GET
#undef VELA_CIM_VALUE_GET_ARRAY

#define VELA_CIM_VALUE_TO(Name, CppType) \
  CppType CIMValue::Name() const {       \
    CppType out;                         \
    get(out);                            \
    return out;                          \
  }

VELA_CIM_VALUE_TO(toBool, Bool)
VELA_CIM_VALUE_TO(toUInt8, UInt8)
VELA_CIM_VALUE_TO(toInt8, Int8)
VELA_CIM_VALUE_TO(toUInt16, UInt16)
VELA_CIM_VALUE_TO(toInt16, Int16)
VELA_CIM_VALUE_TO(toUInt32, UInt32)
VELA_CIM_VALUE_TO(toInt32, Int32)
VELA_CIM_VALUE_TO(toUInt64, UInt64)
VELA_CIM_VALUE_TO(toInt64, Int64)
VELA_CIM_VALUE_TO(toReal32, Real32)
VELA_CIM_VALUE_TO(toReal64, Real64)
VELA_CIM_VALUE_TO(toChar16, Char16)
VELA_CIM_VALUE_TO(toCIMDateTime, CIMDateTime)
VELA_CIM_VALUE_TO(toCIMObjectPath, CIMObjectPath)
VELA_CIM_VALUE_TO(toCIMInstance, CIMInstance)
VELA_CIM_VALUE_TO(toStringArray, StringArray)

#undef VELA_CIM_VALUE_TO

}  // namespace cim
