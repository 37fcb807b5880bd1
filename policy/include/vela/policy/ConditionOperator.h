#ifndef VELA_POLICY_CONDITIONOPERATOR_H
#define VELA_POLICY_CONDITIONOPERATOR_H

#include <string>

#include <vela/policy/Export.h>

// The six comparisons a condition holds, as the rule listings write them:
// its m_conditionType (0 "<", 1 "==", 2 ">"), inverted when m_negated
// (">=", "!=", "<=": the complements, so not "<" is ">="). One table serves
// both ways, for every front end.

// The text of `type`, inverted when `negated`; empty for a code that is none
// of the three comparisons.
VELA_POLICY_EXPORT const char* conditionOperatorText(unsigned short type, bool negated);

// The comparison written `text`. Returns false, changing nothing, when
// `text` is none of the six.
VELA_POLICY_EXPORT bool parseConditionOperator(const std::string& text, unsigned short& type,
                                               bool& negated);

#endif
