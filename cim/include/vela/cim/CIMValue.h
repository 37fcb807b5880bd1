#ifndef VELA_CIM_CIMVALUE_H
#define VELA_CIM_CIMVALUE_H

#include <memory>

#include "vela/cim/Array.h"
#include "vela/cim/Bool.h"
#include "vela/cim/CIMDataType.h"
#include "vela/cim/CIMDateTime.h"
#include "vela/cim/Export.h"
#include "vela/cim/String.h"
#include "vela/cim/Types.h"

namespace cim {

class CIMObjectPath;
class CIMInstance;
namespace detail {
struct ValueData;
struct ValueAccess;
}  // namespace detail

// A CIM value of one type, scalar or array, or the NULL value. A cheap value
// (the payload is shared and never changed).
//
// Each C++ type makes its own CIM type: unsigned char uint8, signed char sint8,
// unsigned short uint16, short sint16, unsigned int uint32, int (so an integer
// literal) sint32, unsigned long / unsigned long long uint64, long / long long
// sint64, float real32, double real64, Char16 char16, String and const char*
// string, Bool and bool boolean, CIMDateTime datetime, CIMObjectPath reference,
// CIMInstance embedded instance.
//
// Equality: NULL equals NULL and nothing else; otherwise type and array-ness
// must match and the values compare (strings case-sensitively, references with
// CIMObjectPath::equals). uint16 5 does not equal uint32 5.
class VELA_CIM_EXPORT CIMValue {
 public:
  explicit CIMValue(CIMNULL_t);
  explicit CIMValue(Bool v);
  explicit CIMValue(bool v);
  explicit CIMValue(UInt8 v);
  explicit CIMValue(Int8 v);
  explicit CIMValue(UInt16 v);
  explicit CIMValue(Int16 v);
  explicit CIMValue(UInt32 v);
  explicit CIMValue(Int32 v);
  explicit CIMValue(unsigned long v);
  explicit CIMValue(long v);
  explicit CIMValue(UInt64 v);
  explicit CIMValue(Int64 v);
  explicit CIMValue(Real32 v);
  explicit CIMValue(Real64 v);
  explicit CIMValue(Char16 v);
  explicit CIMValue(const String& v);
  // Take over `v` instead of copying it (decoders build many).
  explicit CIMValue(String&& v);
  explicit CIMValue(const char* v);
  explicit CIMValue(const CIMDateTime& v);
  explicit CIMValue(const CIMObjectPath& v);
  explicit CIMValue(CIMObjectPath&& v);
  explicit CIMValue(const CIMInstance& v);

  explicit CIMValue(const Array<Bool>& v);
  explicit CIMValue(const Array<UInt8>& v);
  explicit CIMValue(const Array<Int8>& v);
  explicit CIMValue(const Array<UInt16>& v);
  explicit CIMValue(const Array<Int16>& v);
  explicit CIMValue(const Array<UInt32>& v);
  explicit CIMValue(const Array<Int32>& v);
  explicit CIMValue(const Array<UInt64>& v);
  explicit CIMValue(const Array<Int64>& v);
  explicit CIMValue(const Array<Real32>& v);
  explicit CIMValue(const Array<Real64>& v);
  explicit CIMValue(const Array<Char16>& v);
  explicit CIMValue(const Array<String>& v);
  explicit CIMValue(const Array<CIMDateTime>& v);
  explicit CIMValue(const Array<CIMObjectPath>& v);
  explicit CIMValue(const Array<CIMInstance>& v);

  // A key value that arrived as text of a numeric KEYVALUE without an exact
  // CIM type (the wire allows that). It reads as sint64 (or uint64 when it
  // does not fit) and may be read with get() into any integer type it fits;
  // out of range throws. Compares equal to an integer of any type with the
  // same numeric value. Throws: ValueCastException if `text` is not an integer.
  static CIMValue untypedNumeric(const String& text);

  // The CIMDataType code of the value's element type; NULLTYPE for NULL.
  CIMDataType::Type getType() const;
  CIMDataType getCIMDataType() const;
  bool isArray() const;
  bool isNull() const { return !m_data; }
  // Number of elements of an array value; 1 for a non-null scalar, 0 for NULL.
  std::size_t getArraySize() const;

  // True when not NULL (a boolean false value still tests true).
  explicit operator bool() const { return !isNull(); }

  // Type-strict reads. Throws: ValueCastException (not a CIMException), naming
  // both types, when the value's type or array-ness differs from the target's,
  // or when the value is NULL.
  void get(Bool& out) const;
  void get(bool& out) const;
  void get(UInt8& out) const;
  void get(Int8& out) const;
  void get(UInt16& out) const;
  void get(Int16& out) const;
  void get(UInt32& out) const;
  void get(Int32& out) const;
  void get(unsigned long& out) const;
  void get(long& out) const;
  void get(UInt64& out) const;
  void get(Int64& out) const;
  void get(Real32& out) const;
  void get(Real64& out) const;
  void get(Char16& out) const;
  void get(String& out) const;
  void get(CIMDateTime& out) const;
  void get(CIMObjectPath& out) const;
  void get(CIMInstance& out) const;
  void get(Array<Bool>& out) const;
  void get(Array<UInt8>& out) const;
  void get(Array<Int8>& out) const;
  void get(Array<UInt16>& out) const;
  void get(Array<Int16>& out) const;
  void get(Array<UInt32>& out) const;
  void get(Array<Int32>& out) const;
  void get(Array<UInt64>& out) const;
  void get(Array<Int64>& out) const;
  void get(Array<Real32>& out) const;
  void get(Array<Real64>& out) const;
  void get(Array<Char16>& out) const;
  void get(Array<String>& out) const;
  void get(Array<CIMDateTime>& out) const;
  void get(Array<CIMObjectPath>& out) const;
  void get(Array<CIMInstance>& out) const;

  // The same reads, returning the value. Same throws as get().
  Bool toBool() const;
  UInt8 toUInt8() const;
  Int8 toInt8() const;
  UInt16 toUInt16() const;
  Int16 toInt16() const;
  UInt32 toUInt32() const;
  Int32 toInt32() const;
  UInt64 toUInt64() const;
  Int64 toInt64() const;
  Real32 toReal32() const;
  Real64 toReal64() const;
  Char16 toChar16() const;
  CIMDateTime toCIMDateTime() const;
  CIMObjectPath toCIMObjectPath() const;
  CIMInstance toCIMInstance() const;
  StringArray toStringArray() const;

  // Display text; never throws. NULL gives "(null)"; booleans "true"/"false";
  // integers decimal; reals the shortest text that reads back exactly; strings
  // raw, without quotes; datetimes their 25-character form; references their
  // path's toString(); char16 the character as UTF-8; embedded instances
  // "instance of Class { Name = text; ... }"; arrays the elements' texts
  // joined by "," and nothing else.
  String toString() const;

  // True for an untypedNumeric() value.
  bool isUntypedNumeric() const;

  friend VELA_CIM_EXPORT bool operator==(const CIMValue& a, const CIMValue& b);
  friend bool operator!=(const CIMValue& a, const CIMValue& b) { return !(a == b); }

 private:
  // Reads the payload in place for the codec and the store (cim/types/ValueAccess.h).
  friend struct detail::ValueAccess;

  VELA_CIM_NO_EXPORT CIMValue(CIMDataType::Type type, bool isArray,
                              std::shared_ptr<const detail::ValueData> data);

  CIMDataType::Type m_type;
  bool m_isArray;
  std::shared_ptr<const detail::ValueData> m_data;  // null for the NULL value
};

}  // namespace cim

#endif
