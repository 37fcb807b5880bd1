#ifndef VELA_CIM_MOF_LIMITS_H
#define VELA_CIM_MOF_LIMITS_H

#include <cstddef>

namespace cim {
namespace mof {

// Caps that keep every input, however hostile, to bounded work and stack.
// Real schemas stay far below them (the CIM schema's deepest chain is about
// ten classes; references nest one or two levels).

// Classes in one superclass chain, the class itself included. Also what stops
// a circular chain among the classes a caller passes in.
constexpr std::size_t kMaxClassDepth = 64;

// Levels of object paths nested as reference key values inside one another.
constexpr int kMaxPathNesting = 16;

}  // namespace mof
}  // namespace cim

#endif
