#ifndef VELA_CIM_MOF_LEXER_H
#define VELA_CIM_MOF_LEXER_H

#include <cstddef>
#include <string>

#include "vela/cim/Types.h"

namespace cim {
namespace mof {

// One token of a MOF text.
struct Token {
  enum Kind {
    END,         // the end of the text
    IDENTIFIER,  // names and keywords; `text` as written
    NUMBER,      // integer or real literal; `text` as written, sign included
    STRING,      // one string literal; `text` holds its bytes, escapes decoded
    CHAR,        // a char16 literal; `codePoint` holds its value
    PUNCT        // one of { } [ ] ( ) ; , : = ; `text` holds the character
  };

  Kind kind = END;
  std::string text;
  UInt32 codePoint = 0;
  unsigned line = 1;  // where the token starts

  bool is(char c) const { return kind == PUNCT && text.size() == 1 && text[0] == c; }
  // An identifier equal to `word` ignoring ASCII case (MOF keywords ignore case).
  bool isKeyword(const char* word) const;
};

// Returns the token as a message names it: 'class', string "abc", end of text.
std::string describe(const Token& token);

// Splits a MOF text into tokens on demand. Whitespace, `//` and `/* */`
// comments and `#pragma` lines are skipped. String literals decode the escapes
// \b \t \n \f \r \" \' \\ and \x (or \X) with one to four hex digits, written
// out as UTF-8. Not synchronised; one per text.
class Lexer {
 public:
  // Requires: `text` outlives the lexer.
  explicit Lexer(const std::string& text) : m_text(text) {}

  // Returns the next token; END, repeatedly, once the text is used up.
  // Throws: CompileError for an unterminated string, character literal or
  // comment (naming the line where it starts), an unknown escape, a '#' that
  // does not start #pragma, or a character that starts no token.
  Token next();

 private:
  bool atEnd() const { return m_pos >= m_text.size(); }
  char peek(std::size_t ahead = 0) const;
  void skipSpaceAndComments();
  Token identifier();
  Token number();
  Token stringLiteral();
  Token charLiteral();
  // Reads the escape sequence whose backslash is at m_pos; returns its code
  // point. Throws: CompileError for an unknown or incomplete escape.
  UInt32 escape();

  const std::string& m_text;
  std::size_t m_pos = 0;
  unsigned m_line = 1;
};

}  // namespace mof
}  // namespace cim

#endif
