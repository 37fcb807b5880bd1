/*
 * Translates between operator text and the stored pair of type and negation, leaving the mapping
 * to the policy library; ">=" is held as a negated "<", type 0.
 */
#include "Operators.h"

#include "Failure.h"

#include <vela/policy/ConditionOperator.h>

namespace policyctl {

Comparison parseOperator(const std::string& op) {
  Comparison comparison{0, false};
  if (parseConditionOperator(op, comparison.conditionType, comparison.negated)) return comparison;
  throw Failure(ExitStatus::kUsage, "bad operator " + quote(op) + ": use one of < == > >= != <=");
}

std::string operatorText(const Comparison& comparison) {
  return conditionOperatorText(comparison.conditionType, comparison.negated);
}

}  // namespace policyctl
