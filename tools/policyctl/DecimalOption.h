#ifndef POLICYCTL_DECIMALOPTION_H
#define POLICYCTL_DECIMALOPTION_H

#include <CLI/CLI.hpp>

namespace policyctl {

// The transform of an option whose value is a number from 0 to `max`,
// written in decimal digits only. CLI11 alone would read "010" as octal 8
// and "0x10" as 16; here leading zeros are only zeros ("010" is 10), and
// anything but digits ("0x10", "1.5", "-1", "") is "not a number", kept
// apart from a number out of range.
CLI::Validator decimalNumber(unsigned long max);

}  // namespace policyctl

#endif
