#ifndef VELA_CIM_TYPES_H
#define VELA_CIM_TYPES_H

#include <cstdint>

#include "vela/cim/Export.h"

namespace cim {

// Fixed-width names of the CIM integer and real types, as the C++ types that
// make them: each C++ type builds exactly one CIM type in CIMValue.
typedef unsigned char UInt8;
typedef signed char Int8;
typedef unsigned short UInt16;
typedef short Int16;
typedef unsigned int UInt32;
typedef int Int32;
typedef unsigned long long UInt64;
typedef long long Int64;
typedef float Real32;
typedef double Real64;

// Tag that constructs the null state of CIMValue and CIMObjectPath.
enum CIMNULL_t { CIMNULL };

// A UCS-2 character, CIM type char16.
class VELA_CIM_EXPORT Char16 {
 public:
  Char16() : m_value(0) {}
  explicit Char16(UInt16 value) : m_value(value) {}
  UInt16 getValue() const { return m_value; }
  friend bool operator==(Char16 a, Char16 b) { return a.m_value == b.m_value; }
  friend bool operator!=(Char16 a, Char16 b) { return a.m_value != b.m_value; }

 private:
  UInt16 m_value;
};

}  // namespace cim

#endif
