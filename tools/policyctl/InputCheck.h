#ifndef POLICYCTL_INPUTCHECK_H
#define POLICYCTL_INPUTCHECK_H

#include <string>

namespace policyctl {

// Checks of what a command line gives to be stored, made before anything is
// opened, so that an embedded repository and a CIMOM refuse the same input
// the same way (a CIMOM refuses text that is not UTF-8 or that XML cannot
// carry; an embedded repository would store it). `what` names the input in
// the message ("rule name", "description").

// A name: not empty (unless `mayBeEmpty`), UTF-8, and no control character
// at all (below U+0020, U+007F), so that it stays one line in every table
// and message.
// Throws: Failure kUsage saying what is wrong and where.
void checkName(const char* what, const std::string& text, bool mayBeEmpty = false);

// A free text: UTF-8, and no control character other than tab, line feed and
// carriage return (which XML carries). May be empty.
// Throws: Failure kUsage saying what is wrong and where.
void checkText(const char* what, const std::string& text);

}  // namespace policyctl

#endif
