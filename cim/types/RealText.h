#ifndef VELA_CIM_TYPES_REALTEXT_H
#define VELA_CIM_TYPES_REALTEXT_H

#include <string>

namespace cim {
namespace detail {

// The shortest decimal text that reads back (strtod / strtof) as exactly the
// same value: 0.1f gives "0.1", 100.0 gives "100", 1e21 gives "1e+21".
// Non-finite values give "nan", "inf" or "-inf".
std::string shortestText(double value);
std::string shortestText(float value);

}  // namespace detail
}  // namespace cim

#endif
