#ifndef VELA_CIM_MOF_LITERAL_H
#define VELA_CIM_MOF_LITERAL_H

#include <string>
#include <vector>

#include "vela/cim/Types.h"

namespace cim {
namespace mof {

// A constant as written, before it meets the type it is assigned to.
struct Literal {
  enum Kind { INTEGER, REAL, STRING, CHAR16, BOOLEAN, NULLVALUE };

  Kind kind = NULLVALUE;
  unsigned line = 0;
  bool negative = false;  // INTEGER: the value is -magnitude
  UInt64 magnitude = 0;   // INTEGER
  double real = 0;        // REAL
  std::string text;       // STRING: the bytes; INTEGER, REAL: the spelling
  UInt32 codePoint = 0;   // CHAR16
  bool boolean = false;   // BOOLEAN
};

// "an integer", "a string", ...: what a message calls a literal of `kind`.
const char* kindName(Literal::Kind kind);

// A value as written: one literal, or the elements of `{ ... }`.
struct Initializer {
  bool isArray = false;
  std::vector<Literal> elements;  // exactly one when !isArray
  unsigned line = 0;
};

// Returns the integer or real that `text` spells: decimal, 0x hex, octal with
// a leading 0, binary with a trailing b, or a real "[digits].digits[e[+-]digits]";
// an optional sign in front of each.
// Throws: CompileError on `line` for any other spelling, or an integer
// magnitude beyond 64 bits.
Literal numberLiteral(const std::string& text, unsigned line);

}  // namespace mof
}  // namespace cim

#endif
