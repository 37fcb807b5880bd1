#ifndef VELA_CIM_CIMDATATYPE_H
#define VELA_CIM_CIMDATATYPE_H

#include "vela/cim/Export.h"
#include "vela/cim/String.h"

namespace cim {

// The type of a CIM value: a type code and whether it is an array.
class VELA_CIM_EXPORT CIMDataType {
 public:
  // Type codes: callers compare them, SQLite stores them and the readers test
  // DATETIME == 13. Add, never renumber.
  enum Type {
    NULLTYPE = 0,
    UINT8 = 1,
    SINT8 = 2,
    UINT16 = 3,
    SINT16 = 4,
    UINT32 = 5,
    SINT32 = 6,
    UINT64 = 7,
    SINT64 = 8,
    STRING = 9,
    BOOLEAN = 10,
    REAL32 = 11,
    REAL64 = 12,
    DATETIME = 13,
    CHAR16 = 14,
    REFERENCE = 15,
    EMBEDDEDCLASS = 16,
    EMBEDDEDINSTANCE = 17,
    MAXDATATYPE = 18
  };

  CIMDataType() : m_type(NULLTYPE), m_isArray(false) {}
  CIMDataType(Type type, bool isArray = false) : m_type(type), m_isArray(isArray) {}  // NOLINT

  Type getType() const { return m_type; }
  bool isArrayType() const { return m_isArray; }
  bool isNumericType() const;
  bool isIntegerType() const;
  // The CIM-XML / MOF name of the element type: "uint16", "string", "datetime",
  // "reference", ...; "null" for NULLTYPE, "object" for EMBEDDEDCLASS and
  // "instance" for EMBEDDEDINSTANCE (CIM-XML marks those two with a qualifier
  // rather than a TYPE, so the names are this layer's own); "unknown" for a
  // code outside the enum. Arrays do not add "[]".
  String toString() const { return typeName(m_type); }

  static String typeName(Type type);
  // The type whose name is `name` (ASCII case ignored), or NULLTYPE when none is.
  static Type fromName(const String& name);

  friend bool operator==(const CIMDataType& a, const CIMDataType& b) {
    return a.m_type == b.m_type && a.m_isArray == b.m_isArray;
  }
  friend bool operator!=(const CIMDataType& a, const CIMDataType& b) { return !(a == b); }

 private:
  Type m_type;
  bool m_isArray;
};

}  // namespace cim

#endif
