#ifndef POLICYCTL_OPERATORS_H
#define POLICYCTL_OPERATORS_H

#include <string>

namespace policyctl {

// A comparison as a condition stores it: the condition type (0 "<",
// 1 "==", 2 ">") and whether it is negated (">=", "!=", "<=").
struct Comparison {
  unsigned short conditionType;
  bool negated;
};

// The comparison written `op`: one of "<", "==", ">", ">=", "!=", "<=".
// Throws: Failure kUsage naming `op` and the six operators otherwise.
Comparison parseOperator(const std::string& op);

// The text of `comparison`, as parseOperator reads it; empty for a
// condition type that is none of the three comparisons.
std::string operatorText(const Comparison& comparison);

}  // namespace policyctl

#endif
