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

}  // namespace policyctl

#endif
