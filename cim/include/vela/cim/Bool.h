#ifndef VELA_CIM_BOOL_H
#define VELA_CIM_BOOL_H

#include "vela/cim/Export.h"
#include "vela/cim/String.h"

namespace cim {

// A CIM boolean: one bool, default false. Converts to and from bool, so it
// compares through bool (no operator== of its own, which would be ambiguous).
class VELA_CIM_EXPORT Bool {
 public:
  Bool() : m_value(false) {}
  Bool(bool value) : m_value(value) {}       // NOLINT: implicit by design
  operator bool() const { return m_value; }  // NOLINT: implicit by design
  // "true" or "false" (String(bool) would give "1"/"0").
  String toString() const { return m_value ? String("true") : String("false"); }

 private:
  bool m_value;
};

}  // namespace cim

#endif
