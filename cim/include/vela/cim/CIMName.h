#ifndef VELA_CIM_CIMNAME_H
#define VELA_CIM_CIMNAME_H

#include <utility>

#include "vela/cim/Export.h"
#include "vela/cim/String.h"

namespace cim {

// A class, property, key or qualifier name. Comparisons ignore ASCII case;
// toString() keeps the spelling it was given. Converts implicitly from String
// and const char*, so every parameter taking a CIMName accepts those too.
class VELA_CIM_EXPORT CIMName {
 public:
  CIMName() = default;
  CIMName(const String& name) : m_name(name) {}    // NOLINT: implicit by design
  CIMName(String&& name) : m_name(std::move(name)) {}  // NOLINT: implicit by design
  CIMName(const char* name) : m_name(name) {}      // NOLINT: implicit by design

  const String& toString() const { return m_name; }
  bool empty() const { return m_name.empty(); }
  bool equals(const CIMName& other) const { return m_name.equalsIgnoreCase(other.m_name); }
  int compareTo(const CIMName& other) const { return m_name.compareToIgnoreCase(other.m_name); }

 private:
  String m_name;
};

inline bool operator==(const CIMName& a, const CIMName& b) { return a.equals(b); }
inline bool operator!=(const CIMName& a, const CIMName& b) { return !a.equals(b); }
inline bool operator<(const CIMName& a, const CIMName& b) { return a.compareTo(b) < 0; }

}  // namespace cim

#endif
