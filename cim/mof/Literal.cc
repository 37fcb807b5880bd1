/*
 * Converts the spelling of a number into a Literal, and names literal kinds for messages.
 * numberLiteral() takes off the sign, tries the real form, and otherwise picks a base from the
 * prefix or suffix, checks every digit against it and adds up the magnitude. The sign is kept
 * apart from the magnitude, so integers here are limited only by 64 unsigned bits.
 */
#include "Literal.h"

#include <charconv>
#include <limits>

#include "CompileError.h"
#include "types/Text.h"

namespace cim {
namespace mof {

namespace {

bool allOf(const std::string& s, std::size_t from, std::size_t to, bool (*pred)(char)) {
  // An empty range fails, which is what refuses "0x" without digits, "1." and an exponent without
  // digits.
  if (from >= to) return false;
  for (std::size_t i = from; i < to; ++i) {
    if (!pred(s[i])) return false;
  }
  return true;
}

bool isDecimal(char c) { return c >= '0' && c <= '9'; }
bool isOctal(char c) { return c >= '0' && c <= '7'; }
bool isBinary(char c) { return c == '0' || c == '1'; }
bool isHex(char c) { return isDecimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

int digitValue(char c) { return text::hexDigitValue(c); }

// [digits] "." digits [ e [+-] digits ], starting at `from`.
bool isRealSpelling(const std::string& s, std::size_t from) {
  std::size_t dot = s.find('.', from);
  // The dot is required, so "1e5" is not a real; it then fails the decimal check and is reported
  // as malformed.
  if (dot == std::string::npos) return false;
  if (dot > from && !allOf(s, from, dot, isDecimal)) return false;
  std::size_t e = s.find_first_of("eE", dot);
  std::size_t fractionEnd = e == std::string::npos ? s.size() : e;
  if (!allOf(s, dot + 1, fractionEnd, isDecimal)) return false;
  if (e == std::string::npos) return true;
  std::size_t exp = e + 1;
  if (exp < s.size() && (s[exp] == '+' || s[exp] == '-')) ++exp;
  return allOf(s, exp, s.size(), isDecimal);
}

}  // namespace

const char* kindName(Literal::Kind kind) {
  switch (kind) {
    case Literal::INTEGER:
      return "an integer";
    case Literal::REAL:
      return "a real number";
    case Literal::STRING:
      return "a string";
    case Literal::CHAR16:
      return "a character";
    case Literal::BOOLEAN:
      return "a boolean";
    case Literal::NULLVALUE:
      return "NULL";
  }
  return "a value";
}

Literal numberLiteral(const std::string& text, unsigned line) {
  Literal lit;
  lit.line = line;
  lit.text = text;
  std::size_t from = 0;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    lit.negative = text[0] == '-';
    from = 1;
  }
  const std::string malformed =
      "malformed number " + quoteForMessage(text) +
      ": expected a decimal, hex (0x), octal (0), binary (b) integer or a real";

  if (isRealSpelling(text, from)) {
    lit.kind = Literal::REAL;
    // std::from_chars does not accept a leading '+', so parsing starts after the sign and a minus
    // is applied afterwards.
    const char* begin = text.data() + from;
    const char* end = text.data() + text.size();
    auto result = std::from_chars(begin, end, lit.real);
    if (result.ec != std::errc() || result.ptr != end) {
      throw CompileError(line, "real number " + quoteForMessage(text) + " is out of range");
    }
    if (lit.negative) lit.real = -lit.real;
    return lit;
  }

  std::size_t digitsFrom = from;
  std::size_t digitsTo = text.size();
  unsigned base = 10;
  // The order of these tests matters. Hex comes first because "0x1B" also ends in 'B', and binary
  // comes before octal so that "010b" is 2. A lone "0" fails the length tests and is read as
  // decimal.
  if (text.size() > from + 1 && text[from] == '0' &&
      (text[from + 1] == 'x' || text[from + 1] == 'X')) {
    base = 16;
    digitsFrom = from + 2;
    if (!allOf(text, digitsFrom, digitsTo, isHex)) throw CompileError(line, malformed);
  } else if (text.size() > from + 1 && (text.back() == 'b' || text.back() == 'B')) {
    base = 2;
    digitsTo = text.size() - 1;
    if (!allOf(text, digitsFrom, digitsTo, isBinary)) throw CompileError(line, malformed);
  } else if (text.size() > from + 1 && text[from] == '0') {
    base = 8;
    digitsFrom = from + 1;
    if (!allOf(text, digitsFrom, digitsTo, isOctal)) throw CompileError(line, malformed);
  } else if (!allOf(text, digitsFrom, digitsTo, isDecimal)) {
    throw CompileError(line, malformed);
  }

  lit.kind = Literal::INTEGER;
  const UInt64 max = std::numeric_limits<UInt64>::max();
  for (std::size_t i = digitsFrom; i < digitsTo; ++i) {
    UInt64 digit = static_cast<UInt64>(digitValue(text[i]));
    // Tests before multiplying, because unsigned arithmetic would wrap silently. For
    // 18446744073709551615 the last step compares 1844674407370955161 with (max - 5) / 10, which
    // is equal, so it fits; with a final 6 the bound is one lower and it throws.
    if (lit.magnitude > (max - digit) / base) {
      throw CompileError(line, "integer " + quoteForMessage(text) + " does not fit in 64 bits");
    }
    lit.magnitude = lit.magnitude * base + digit;
  }
  return lit;
}

}  // namespace mof
}  // namespace cim
