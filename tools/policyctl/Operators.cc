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

const char* operatorText(unsigned short conditionType, bool negated) {
  for (const OperatorText& o : kOperators) {
    if (o.comparison.conditionType == conditionType && o.comparison.negated == negated) {
      return o.text;
    }
  }
  return nullptr;
}

Comparison parseOperator(const std::string& op) {
  for (const OperatorText& o : kOperators) {
    if (op == o.text) return o.comparison;
  }
  throw Failure(ExitStatus::kUsage,
                "bad operator " + quote(op) + ": use one of < == > >= != <=");
}

}  // namespace policyctl
