#ifndef VELA_CIM_MOF_PARSER_H
#define VELA_CIM_MOF_PARSER_H

#include <string>
#include <unordered_set>

#include "ClassTable.h"
#include "Lexer.h"
#include "Literal.h"
#include "vela/cim/CIMClass.h"
#include "vela/cim/CIMInstance.h"

namespace cim {
namespace mof {

// Reads the declarations of one MOF text:
//   text       := { qualifiers? (class | instance) | qualifierType }
//   class      := "class" Name [":" Super] "{" { qualifiers? property } "}" ";"
//   property   := Type Name ["[" [size] "]"] ["=" value] ";"
//               | Class "REF" Name ["=" value] ";"
//   instance   := "instance" "of" Class "{" { qualifiers? Name "=" value ";" } "}" ";"
//   qualifiers := "[" Name [ "(" literal ")" | array ] [":" flavor...] {"," ...} "]"
//   value      := literal | "{" [literal {"," literal}] "}"
//   literal    := number | string {string} | char | TRUE | FALSE | NULL
// Qualifier type declarations ("Qualifier" ... ";") are skipped, as are the
// qualifiers of instance properties and the flavors of qualifiers, which
// nothing downstream keeps. Methods are not part of the subset.
// The grammar nests only inside object paths, which kMaxPathNesting caps, so
// the parser uses bounded stack on any input. Not synchronised; one per text.
class Parser {
 public:
  // Requires: `text` and `classes` outlive the parser.
  Parser(const std::string& text, ClassTable& classes) : m_lexer(text), m_classes(classes) {}

  // Reads the whole text: its classes land in `classes`, its instances in
  // `instances`, each in text order.
  // Throws: CompileError at the first fault.
  void parse(CIMInstanceArray& instances);

 private:
  void advance() { m_token = m_lexer.next(); }
  [[noreturn]] void unexpected(const std::string& expected) const;
  void expectPunct(char c, const std::string& context);
  std::string expectName(const std::string& what);

  CIMQualifierArray parseQualifierList();
  CIMQualifier parseQualifier();
  void skipQualifierType();
  void parseClass(const CIMQualifierArray& qualifiers);
  void parseProperty(CIMClass& cls, std::unordered_set<std::string>& seen);
  void parseInstance(CIMInstanceArray& instances);
  Initializer parseInitializer();
  Literal parseLiteral();

  Lexer m_lexer;
  ClassTable& m_classes;
  Token m_token;
};

}  // namespace mof
}  // namespace cim

#endif
