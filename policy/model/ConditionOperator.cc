/*
 * Translates between operator text and a comparison code with a negation flag, both directions
 * scanning one table.
 */
#include <vela/policy/ConditionOperator.h>

namespace {

struct Operator {
  const char* text;
  unsigned short type;
  bool negated;
};

// Negation gives the complement: ">=" is code 0 ("<") negated.
const Operator kOperators[] = {
    {"<", 0, false}, {"==", 1, false}, {">", 2, false},
    {">=", 0, true}, {"!=", 1, true},  {"<=", 2, true},
};

}  // namespace

const char* conditionOperatorText(unsigned short type, bool negated) {
  for (const Operator& o : kOperators) {
    if (o.type == type && o.negated == negated) return o.text;
  }
  // A code above 2 ends here, as empty text rather than null.
  return "";
}

bool parseConditionOperator(const std::string& text, unsigned short& type, bool& negated) {
  for (const Operator& o : kOperators) {
    if (text == o.text) {
      type = o.type;
      negated = o.negated;
      return true;
    }
  }
  // Without an exact match, both outputs keep their previous values.
  return false;
}
