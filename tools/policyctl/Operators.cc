#include "Operators.h"

#include "Failure.h"

namespace policyctl {
namespace {

struct OperatorText {
  const char* text;
  Comparison comparison;
};

// The negated forms are the complements of the plain ones: not "<" is ">=".
const OperatorText kOperators[] = {
    {"<", {0, false}},  {"==", {1, false}}, {">", {2, false}},
    {">=", {0, true}},  {"!=", {1, true}},  {"<=", {2, true}},
};

}  // namespace

Comparison parseOperator(const std::string& op) {
  for (const OperatorText& o : kOperators) {
    if (op == o.text) return o.comparison;
  }
  throw Failure(ExitStatus::kUsage,
                "bad operator " + quote(op) + ": use one of < == > >= != <=");
}

std::string operatorText(const Comparison& comparison) {
  for (const OperatorText& o : kOperators) {
    if (o.comparison.conditionType == comparison.conditionType &&
        o.comparison.negated == comparison.negated) {
      return o.text;
    }
  }
  return std::string();
}

}  // namespace policyctl
