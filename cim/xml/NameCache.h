#ifndef VELA_CIM_XML_NAMECACHE_H
#define VELA_CIM_XML_NAMECACHE_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "vela/cim/CIMDataType.h"
#include "vela/cim/CIMName.h"
#include "vela/cim/CIMValue.h"

namespace cim {
namespace xml {

// a == b, for the short texts of names and values (tens of bytes): eight
// bytes at a time inline, where std::string_view's comparison calls memcmp.
// Reads only within the two texts.
inline bool sameBytes(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  if (n < 8) {
    for (std::size_t i = 0; i < n; ++i) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }
  std::uint64_t x = 0;
  std::uint64_t y = 0;
  for (std::size_t i = 0; i + 8 <= n; i += 8) {
    std::memcpy(&x, a.data() + i, 8);
    std::memcpy(&y, b.data() + i, 8);
    if (x != y) return false;
  }
  // The last eight bytes, overlapping what the loop compared.
  std::memcpy(&x, a.data() + n - 8, 8);
  std::memcpy(&y, b.data() + n - 8, 8);
  return x == y;
}

// What the decode of one reply shares among the objects it builds: each
// distinct class, property and key name is made once and every name decoded
// from the same bytes is a copy of it; and each name remembers the scalar
// value last decoded under it, which the next instance of an enumeration
// often repeats (its system, its class, a flag), so that value is shared too.
// Values are immutable, so sharing them cannot be seen; it saves the
// allocations that made a reply of many instances slow to build and to free.
//
// Texts are held as views: the cache must not outlive the document they lie
// in. Holds at most kMaxNames names, each within kMaxProbes slots of where
// its hash points; a name beyond them is made on its own.
class NameCache {
 public:
  static constexpr std::size_t kMaxNames = 4096;
  static constexpr std::size_t kMaxProbes = 8;

  struct Entry {
    std::string_view text;  // empty data() for a free slot
    std::size_t hash = 0;
    CIMName name;
    // The value last decoded for a property or key of this name, from
    // valueText as valueType (NULLTYPE while there is none).
    CIMDataType::Type valueType = CIMDataType::NULLTYPE;
    std::string_view valueText;
    CIMValue value{CIMNULL};
  };

  // The entry of the name spelled `text`, made on first sight; null when
  // the cache holds kMaxNames names or none of the kMaxProbes slots near
  // where the hash points is free. Valid until the next call.
  Entry* find(std::string_view text);

 private:
  void grow();

  std::vector<Entry> m_slots;  // open addressing; size a power of two or 0
  std::size_t m_used = 0;
};

}  // namespace xml
}  // namespace cim

#endif
