#include "Lexer.h"

#include <cstdio>

#include "CompileError.h"
#include "types/Text.h"
#include "xml/Utf8.h"

namespace cim {
namespace mof {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// MOF names may hold any non-ASCII character; their UTF-8 bytes are all >= 0x80.
bool startsName(char c) { return isLetter(c) || c == '_' || static_cast<unsigned char>(c) >= 0x80; }
bool continuesName(char c) { return startsName(c) || isDigit(c); }

using text::hexDigitValue;
using xml::appendUtf8;

char lower(char c) { return text::foldAscii(c); }

// Bytes outside printable ASCII are shown by value, so a stray 0x01 reads as "byte 0x01".
std::string printable(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u >= 0x20 && u < 0x7f) return std::string("'") + c + "'";
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", u);
  return std::string("byte ") + hex;
}

}  // namespace

bool Token::isKeyword(const char* word) const {
  if (kind != IDENTIFIER) return false;
  std::size_t i = 0;
  for (; word[i] != '\0'; ++i) {
    if (i >= text.size() || lower(text[i]) != lower(word[i])) return false;
  }
  // The whole token must be used up: "classes" matches the first five letters of "class" but has
  // length 7, so it is not that keyword.
  return i == text.size();
}

std::string describe(const Token& token) {
  switch (token.kind) {
    case Token::END:
      return "end of text";
    case Token::STRING:
      return "string " + quoteForMessage(token.text);
    case Token::CHAR:
      // A CHAR token carries its value in `codePoint` and leaves `text` empty, so there is nothing
      // to quote.
      return "a character literal";
    default:
      return quoteForMessage(token.text);
  }
}

// Gives '\0' past the end, so callers can look ahead without a bounds check. A NUL byte in the
// text looks the same, which is why loops test atEnd() to detect the end.
char Lexer::peek(std::size_t ahead) const {
  return m_pos + ahead < m_text.size() ? m_text[m_pos + ahead] : '\0';
}

void Lexer::skipSpaceAndComments() {
  while (!atEnd()) {
    char c = m_text[m_pos];
    if (c == '\n') {
      ++m_line;
      ++m_pos;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
      ++m_pos;
    } else if (c == '/' && peek(1) == '/') {
      while (!atEnd() && m_text[m_pos] != '\n') ++m_pos;
    } else if (c == '/' && peek(1) == '*') {
      unsigned startLine = m_line;
      m_pos += 2;
      while (!(peek() == '*' && peek(1) == '/')) {
        if (atEnd()) throw CompileError(startLine, "unterminated comment: expected '*/'");
        if (m_text[m_pos] == '\n') ++m_line;
        ++m_pos;
      }
      m_pos += 2;
    } else if (c == '#') {
      static const char kPragma[] = "pragma";
      // The bound leaves out the array's terminating NUL, so exactly the six letters are compared,
      // ignoring case. m_pos still stands on the '#', hence the offset of one.
      for (std::size_t i = 0; i + 1 < sizeof kPragma; ++i) {
        if (lower(peek(1 + i)) != kPragma[i]) {
          throw CompileError(m_line, "unexpected '#': expected '#pragma'");
        }
      }
      while (!atEnd() && m_text[m_pos] != '\n') ++m_pos;
    } else {
      return;
    }
  }
}

Token Lexer::next() {
  skipSpaceAndComments();
  Token t;
  t.line = m_line;
  if (atEnd()) return t;
  char c = m_text[m_pos];
  if (startsName(c)) return identifier();
  // A sign or dot starts a number only when a digit follows, as in "-5", ".5" or "+.5". A lone
  // sign falls through to the error at the end.
  if (isDigit(c) || ((c == '+' || c == '-' || c == '.') && isDigit(peek(1))) ||
      ((c == '+' || c == '-') && peek(1) == '.' && isDigit(peek(2)))) {
    return number();
  }
  if (c == '"') return stringLiteral();
  if (c == '\'') return charLiteral();
  static const std::string kPunct = "{}[]();,:=";
  if (kPunct.find(c) != std::string::npos) {
    t.kind = Token::PUNCT;
    t.text = std::string(1, c);
    ++m_pos;
    return t;
  }
  throw CompileError(m_line, "unexpected " + printable(c) +
                                 ": expected a name, a value or one of "
                                 "{ } [ ] ( ) ; , : =");
}

Token Lexer::identifier() {
  Token t;
  t.kind = Token::IDENTIFIER;
  t.line = m_line;
  std::size_t begin = m_pos;
  while (!atEnd() && continuesName(m_text[m_pos])) ++m_pos;
  t.text = m_text.substr(begin, m_pos - begin);
  return t;
}

// Takes everything that can belong to a number (digits, letters for hex,
// binary and exponents, dots, an exponent's sign); the literal module decides
// whether it is a well-formed integer or real.
Token Lexer::number() {
  Token t;
  t.kind = Token::NUMBER;
  t.line = m_line;
  std::size_t begin = m_pos;
  // next() has already checked the first character, so it is taken as it is. This lets a leading
  // sign in, and makes the look back at m_pos - 1 below stay inside the token.
  ++m_pos;
  bool hex = false;
  while (!atEnd()) {
    char c = m_text[m_pos];
    // In hex an 'e' is a digit, not an exponent: "1.5e+3" is one token, but "0x1e+3" ends after
    // "0x1e" and "+3" becomes the next token.
    if (c == 'x' || c == 'X') hex = true;
    if (isDigit(c) || isLetter(c) || c == '_' || c == '.') {
      ++m_pos;
    } else if ((c == '+' || c == '-') && !hex && lower(m_text[m_pos - 1]) == 'e') {
      ++m_pos;
    } else {
      break;
    }
  }
  t.text = m_text.substr(begin, m_pos - begin);
  return t;
}

UInt32 Lexer::escape() {
  ++m_pos;  // the backslash
  char c = peek();
  // At the end of the text this steps past it, but peek() then gave '\0', which ends in the error
  // of the default case.
  ++m_pos;
  switch (c) {
    case 'b':
      return '\b';
    case 't':
      return '\t';
    case 'n':
      return '\n';
    case 'f':
      return '\f';
    case 'r':
      return '\r';
    case '"':
      return '"';
    case '\'':
      return '\'';
    case '\\':
      return '\\';
    case 'x':
    case 'X': {
      UInt32 value = 0;
      int digits = 0;
      // Stops after four digits even if more follow, so the value is at most 0xFFFF: "\x00410"
      // gives 0x41 and leaves the last '0' as an ordinary character.
      while (digits < 4 && hexDigitValue(peek()) >= 0) {
        value = value * 16 + static_cast<UInt32>(hexDigitValue(peek()));
        ++m_pos;
        ++digits;
      }
      if (digits == 0) throw CompileError(m_line, "expected one to four hex digits after \\x");
      return value;
    }
    default:
      throw CompileError(m_line, "unknown escape \\" +
                                     std::string(c == '\0' ? "" : std::string(1, c)) +
                                     ": expected one of \\b \\t \\n \\f \\r \\\" \\' \\\\ \\x");
  }
}

Token Lexer::stringLiteral() {
  Token t;
  t.kind = Token::STRING;
  t.line = m_line;
  ++m_pos;  // the opening quote
  while (true) {
    // A backslash right before the line break or the end is caught here, so it is reported as an
    // unterminated string and not as an unknown escape. As no string crosses a line, m_line needs
    // no update in this loop.
    if (atEnd() || m_text[m_pos] == '\n' ||
        (m_text[m_pos] == '\\' && (m_pos + 1 >= m_text.size() || m_text[m_pos + 1] == '\n'))) {
      throw CompileError(t.line, "unterminated string: expected '\"' before the end of the line");
    }
    char c = m_text[m_pos];
    if (c == '"') break;
    if (c == '\\') {
      // The escape names a code point, not a byte: \xE9 adds the two bytes C3 A9. Unescaped bytes
      // are copied unchanged.
      appendUtf8(t.text, escape());
    } else {
      t.text += c;
      ++m_pos;
    }
  }
  ++m_pos;  // the closing quote
  return t;
}

Token Lexer::charLiteral() {
  Token t;
  t.kind = Token::CHAR;
  t.line = m_line;
  ++m_pos;  // the opening quote
  if (atEnd() || peek() == '\n' || peek() == '\'') {
    throw CompileError(t.line, "expected one character between single quotes");
  }
  if (peek() == '\\') {
    t.codePoint = escape();
  } else {
    unsigned char lead = static_cast<unsigned char>(peek());
    // The lead byte gives the length. Continuation bytes and the leads of four-byte characters get
    // 0 and are refused, since the latter lie above the char16 range.
    std::size_t length = lead < 0x80                     ? 1
                         : (lead >= 0xC0 && lead < 0xE0) ? 2
                         : (lead >= 0xE0 && lead < 0xF0) ? 3
                                                         : 0;
    if (length == 0)
      throw CompileError(t.line,
                         "a character literal must hold one UTF-8 character of char16 range");
    // The lead byte keeps its low five or four bits and each continuation byte adds six more. For
    // C3 A9 that is 3, then 3 * 64 + 41 = 233, which is U+00E9.
    t.codePoint = length == 1 ? lead : length == 2 ? (lead & 0x1Fu) : (lead & 0x0Fu);
    for (std::size_t i = 1; i < length; ++i) {
      unsigned char cont = static_cast<unsigned char>(peek(i));
      if ((cont & 0xC0) != 0x80) {
        throw CompileError(t.line,
                           "a character literal must hold one UTF-8 character of char16 range");
      }
      t.codePoint = (t.codePoint << 6) | (cont & 0x3Fu);
    }
    m_pos += length;
  }
  if (peek() != '\'') throw CompileError(t.line, "unterminated character literal: expected '\\''");
  ++m_pos;
  return t;
}

}  // namespace mof
}  // namespace cim
