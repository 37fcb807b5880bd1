#ifndef VELA_CIM_TYPES_NAMESHARING_H
#define VELA_CIM_TYPES_NAMESHARING_H

// Names whose spelling is held once and shared: the codec makes one per
// distinct name in a reply, and every property, key and class name it
// decodes from the same bytes is a copy of it.

#include <memory>
#include <string_view>
#include <utility>

#include "vela/cim/CIMName.h"
#include "vela/cim/String.h"

namespace cim {
namespace detail {

struct NameSharing {
  // A name spelled `text` whose copies share one String.
  static CIMName shared(std::string_view text) {
    CIMName name;
    name.m_shared = std::make_shared<const String>(text.data(), text.size());
    return name;
  }
};

}  // namespace detail
}  // namespace cim

#endif
