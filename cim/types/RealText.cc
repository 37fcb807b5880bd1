#include "types/RealText.h"

#include <charconv>

namespace cim {
namespace detail {

namespace {

// std::to_chars without a format or precision is specified to give the
// shortest representation that round-trips, choosing fixed or scientific
// notation by length.
template <class Real>
std::string shortest(Real value) {
  char buffer[64];
  std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, r.ptr);
}

}  // namespace

std::string shortestText(double value) { return shortest(value); }
std::string shortestText(float value) { return shortest(value); }

}  // namespace detail
}  // namespace cim
