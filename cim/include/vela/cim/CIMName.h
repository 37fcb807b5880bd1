#ifndef VELA_CIM_CIMNAME_H
#define VELA_CIM_CIMNAME_H

#include <memory>
#include <utility>

#include "vela/cim/Export.h"
#include "vela/cim/String.h"

namespace cim {

namespace detail {
struct NameSharing;
}  // namespace detail

// A class, property, key or qualifier name. Comparisons ignore ASCII case;
// toString() keeps the spelling it was given. Converts implicitly from String
// and const char*, so every parameter taking a CIMName accepts those too.
class VELA_CIM_EXPORT CIMName {
 public:
  CIMName() = default;
  CIMName(const String& name) : m_name(name) {}        // NOLINT: implicit by design
  CIMName(String&& name) : m_name(std::move(name)) {}  // NOLINT: implicit by design
  CIMName(const char* name) : m_name(name) {}          // NOLINT: implicit by design

  const String& toString() const { return m_shared ? *m_shared : m_name; }
  bool empty() const { return toString().empty(); }
  bool equals(const CIMName& other) const {
    return (m_shared && m_shared == other.m_shared) ||
           toString().equalsIgnoreCase(other.toString());
  }
  int compareTo(const CIMName& other) const {
    return toString().compareToIgnoreCase(other.toString());
  }

 private:
  friend struct detail::NameSharing;

  // The spelling: held here, or (m_shared set) shared with the other names a
  // decoder made from the same bytes, so that a reply of many instances holds
  // each property name once.
  String m_name;
  std::shared_ptr<const String> m_shared;
};

inline bool operator==(const CIMName& a, const CIMName& b) { return a.equals(b); }
inline bool operator!=(const CIMName& a, const CIMName& b) { return !a.equals(b); }
inline bool operator<(const CIMName& a, const CIMName& b) { return a.compareTo(b) < 0; }

}  // namespace cim

#endif
