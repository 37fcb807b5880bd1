/*
 * Turns one MOF text into classes and instances, deciding each step from a single token of
 * lookahead held in m_token. Below parse(), a parse function starts with m_token on its first
 * token and leaves it on the first token after its construct. A class enters the shared class
 * table once its closing ';' is read, and later declarations resolve against that table. Values
 * are first read as untyped literals and then converted to the declared type. The first fault
 * throws CompileError, and there is no recovery.
 */
#include "Parser.h"

#include <unordered_map>

#include "CompileError.h"
#include "ValueConverter.h"

namespace cim {
namespace mof {

namespace {

std::string quoted(const CIMName& name) { return quoteForMessage(name.toString().toStdString()); }

// The CIM type a property declaration may name, or NULLTYPE.
CIMDataType::Type scalarType(const std::string& name) {
  // Relies on the enumerators from UINT8 to CHAR16 being contiguous and being exactly the types a
  // property may name. A type added outside that range would be reported as unknown.
  CIMDataType::Type t = CIMDataType::fromName(String(name));
  return (t >= CIMDataType::UINT8 && t <= CIMDataType::CHAR16) ? t : CIMDataType::NULLTYPE;
}

}  // namespace

// Reports the line and text of the current token, so it has to be called before advancing past the
// token at fault.
void Parser::unexpected(const std::string& expected) const {
  throw CompileError(m_token.line, "expected " + expected + ", found " + describe(m_token));
}

// `context` completes the message after the character: '=' with "after property X" gives "expected
// '=' after property X, found ...". The token is consumed only when it matches.
void Parser::expectPunct(char c, const std::string& context) {
  if (!m_token.is(c)) unexpected(std::string("'") + c + "' " + context);
  advance();
}

std::string Parser::expectName(const std::string& what) {
  if (m_token.kind != Token::IDENTIFIER) unexpected(what);
  // Copied before advance(), which overwrites m_token.
  std::string name = m_token.text;
  advance();
  return name;
}

void Parser::parse(CIMInstanceArray& instances) {
  // Loads the first token; until then m_token holds nothing from the text.
  advance();
  while (m_token.kind != Token::END) {
    if (m_token.isKeyword("qualifier")) {
      skipQualifierType();
      continue;
    }
    CIMQualifierArray qualifiers;
    // A list before an instance is still parsed and checked, but parseInstance does not receive
    // it, so its contents are dropped.
    if (m_token.is('[')) qualifiers = parseQualifierList();
    if (m_token.isKeyword("class")) {
      parseClass(qualifiers);
    } else if (m_token.isKeyword("instance")) {
      parseInstance(instances);
    } else {
      // parseQualifierList refuses an empty `[]`, so an empty array here means that no list was
      // written.
      unexpected(qualifiers.empty() ? "'class', 'instance of', 'Qualifier' or '#pragma'"
                                    : "'class' or 'instance of' after the qualifier list");
    }
  }
}

CIMQualifierArray Parser::parseQualifierList() {
  // Kept so that a list left open is reported where it starts and not at the end of the text.
  unsigned openLine = m_token.line;
  advance();  // '['
  CIMQualifierArray qualifiers;
  std::unordered_set<std::string> seen;
  while (true) {
    // Catches a text that ends right after '[' or after a comma; the same test below catches one
    // that ends after a complete qualifier.
    if (m_token.kind == Token::END) {
      throw CompileError(openLine, "expected ']' closing the qualifier list, found end of text");
    }
    unsigned line = m_token.line;
    CIMQualifier q = parseQualifier();
    // Folded names are compared, so two spellings that fold alike count as the same qualifier.
    if (!seen.insert(foldName(q.getName())).second) {
      throw CompileError(line, "qualifier " + quoted(q.getName()) + " is given twice");
    }
    qualifiers.append(q);
    if (m_token.is(']')) break;
    if (m_token.kind == Token::END) {
      throw CompileError(openLine, "expected ']' closing the qualifier list, found end of text");
    }
    expectPunct(',', "or ']' after a qualifier");
  }
  advance();  // ']'
  return qualifiers;
}

// Reads a name, an optional value and optional flavors. The value comes either as one literal in
// parentheses or as an array in braces. No declared type is looked up, so convertQualifierValue
// derives the type from the literals alone.
CIMQualifier Parser::parseQualifier() {
  std::string name = expectName("a qualifier name");
  CIMValue value(Bool(true));  // a flag written without a value
  if (m_token.is('(')) {
    advance();
    Initializer init;
    init.line = m_token.line;
    init.elements.push_back(parseLiteral());
    value = convertQualifierValue(init, name);
    expectPunct(')', "after the value of qualifier " + quoteForMessage(name));
  } else if (m_token.is('{')) {
    value = convertQualifierValue(parseInitializer(), name);
  }
  if (m_token.is(':')) {
    advance();
    // At least one flavor must follow ':'. Further ones are separated by spaces alone, so the loop
    // below runs until the ',' or ']' that parseQualifierList expects.
    expectName("a flavor after ':'");
    while (m_token.kind == Token::IDENTIFIER) advance();
  }
  return CIMQualifier(CIMName(String(name)), value);
}

// Qualifier type declarations only say how qualifiers propagate; the
// repository keeps qualifiers as given, so the declaration is read past.
void Parser::skipQualifierType() {
  unsigned line = m_token.line;
  advance();  // 'Qualifier'
  std::string name = expectName("a qualifier name after 'Qualifier'");
  while (!m_token.is(';')) {
    if (m_token.kind == Token::END) {
      throw CompileError(line, "expected ';' ending the declaration of qualifier " +
                                   quoteForMessage(name) + ", found end of text");
    }
    advance();
  }
  advance();  // ';'
}

// Checks names as they appear and builds the class in a local object. A fault anywhere in the body
// therefore leaves the class table without the unfinished class.
void Parser::parseClass(const CIMQualifierArray& qualifiers) {
  advance();  // 'class'
  unsigned nameLine = m_token.line;
  std::string name = expectName("a class name after 'class'");
  if (m_classes.declaredByText(CIMName(String(name)))) {
    throw CompileError(nameLine, "class " + quoteForMessage(name) + " is declared twice");
  }
  std::string superClass;
  if (m_token.is(':')) {
    advance();
    unsigned superLine = m_token.line;
    superClass = expectName("a superclass name after ':'");
    // The superclass must already be in the table, so within one text it has to come before its
    // subclasses.
    if (m_classes.find(CIMName(String(superClass))) == nullptr) {
      throw CompileError(superLine, "superclass " + quoteForMessage(superClass) + " of class " +
                                        quoteForMessage(name) + " is not declared");
    }
  }
  CIMClass cls{CIMName(String(name)), CIMName(String(superClass))};
  for (const CIMQualifier& q : qualifiers) cls.addQualifier(q);

  unsigned openLine = m_token.line;
  expectPunct('{', "opening the body of class " + quoteForMessage(name));
  // Shared by the parseProperty calls for this body, to find a property declared twice. Inherited
  // properties are not entered, so redeclaring one is not a duplicate here.
  std::unordered_set<std::string> seen;
  while (!m_token.is('}')) {
    if (m_token.kind == Token::END) {
      throw CompileError(
          openLine, "expected '}' closing class " + quoteForMessage(name) + ", found end of text");
    }
    // One of these words at the start of a property most likely means a forgotten '}'. Stopping
    // here names the open class and its line; otherwise `class B` would be read as a type and a
    // property name. It also means that no property declaration can begin with these words.
    if (m_token.isKeyword("class") || m_token.isKeyword("instance") ||
        m_token.isKeyword("qualifier")) {
      unexpected("'}' closing class " + quoteForMessage(name) + " (opened on line " +
                 std::to_string(openLine) + ")");
    }
    parseProperty(cls, seen);
  }
  advance();  // '}'
  expectPunct(';', "after the body of class " + quoteForMessage(name));
  // Comes last because the table takes over `cls` by move. Until this call the class cannot be
  // found by name, which is why parseProperty treats references to the enclosing class separately.
  m_classes.declare(std::move(cls), nameLine);
}

// The first name is either a type or the target class of a reference; the token after it decides.
// With `Disk REF Owner` the word REF selects the reference branch, while `uint8 Size` goes on to
// scalarType. As a result a property cannot itself be named "ref".
void Parser::parseProperty(CIMClass& cls, std::unordered_set<std::string>& seen) {
  CIMQualifierArray qualifiers;
  if (m_token.is('[')) qualifiers = parseQualifierList();
  unsigned typeLine = m_token.line;
  std::string typeName = expectName("a property declaration or '}'");

  CIMPropertyDecl decl;
  unsigned nameLine = m_token.line;
  if (m_token.isKeyword("ref")) {
    advance();
    CIMName target{String(typeName)};
    // A class may refer to itself although it is not in the table yet. Other targets must have
    // been declared before.
    if (!(target == cls.getName()) && m_classes.find(target) == nullptr) {
      throw CompileError(
          typeLine, "class " + quoteForMessage(typeName) + " of the reference is not declared");
    }
    // The line taken above was that of REF; the name may stand on a later line.
    nameLine = m_token.line;
    std::string name = expectName("a property name after 'REF'");
    decl = CIMPropertyDecl(CIMName(String(name)), CIMDataType(CIMDataType::REFERENCE));
    const ClassEntry* entry = m_classes.find(target);
    // Takes the class name as it was declared and not as spelled here. A null entry can only mean
    // the enclosing class, since the check above has refused other unknown targets.
    decl.setReferenceClass(entry != nullptr ? entry->decl->getName() : cls.getName());
    if (m_token.is('[')) unexpected("';' or '=' (a reference property cannot be an array)");
  } else {
    CIMDataType::Type type = scalarType(typeName);
    if (type == CIMDataType::NULLTYPE) {
      throw CompileError(
          typeLine, "unknown type " + quoteForMessage(typeName) +
                        ": expected a CIM type (uint8 ... sint64, real32, real64, string, boolean, "
                        "datetime, char16) or a class name followed by REF");
    }
    std::string name = expectName("a property name after type " + quoteForMessage(typeName));
    // Caught here so that a method gets a message of its own and not a complaint about a missing
    // ';'.
    if (m_token.is('(')) {
      throw CompileError(m_token.line, "method " + quoteForMessage(name) + " of class " +
                                           quoted(cls.getName()) +
                                           ": methods are not supported, expected a property");
    }
    bool isArray = false;
    if (m_token.is('[')) {
      advance();
      if (m_token.kind == Token::NUMBER) {
        Literal size = numberLiteral(m_token.text, m_token.line);
        // The size must be a positive integer but is not stored: `uint8 a[4]` and `uint8 a[]`
        // yield the same type. The test runs before advance() so that the message shows the size
        // token.
        if (size.kind != Literal::INTEGER || size.negative || size.magnitude == 0) {
          unexpected("a positive array size");
        }
        advance();
      }
      expectPunct(']', "closing the array size of property " + quoteForMessage(name));
      isArray = true;
    }
    decl = CIMPropertyDecl(CIMName(String(name)), CIMDataType(type, isArray));
  }

  // Covers both branches, since a reference and a plain property share one set of names.
  if (!seen.insert(foldName(decl.getName())).second) {
    throw CompileError(nameLine, "property " + quoted(decl.getName()) +
                                     " is declared twice in class " + quoted(cls.getName()));
  }
  for (const CIMQualifier& q : qualifiers) decl.addQualifier(q);
  if (m_token.is('=')) {
    advance();
    // Needs the finished type and reference class in `decl`, because the conversion checks the
    // value against them.
    decl.setDefaultValue(convertPropertyValue(parseInitializer(), decl, m_classes));
  }
  expectPunct(';', "after property " + quoted(decl.getName()));
  cls.addProperty(decl);
}

// Resolves the class first, then reads the assignments in any order and checks the keys at the
// end. The resulting instance holds the properties that were written; declared defaults are not
// filled in here.
void Parser::parseInstance(CIMInstanceArray& instances) {
  advance();  // 'instance'
  if (!m_token.isKeyword("of")) unexpected("'of' after 'instance'");
  advance();
  unsigned classLine = m_token.line;
  std::string className = expectName("a class name after 'instance of'");
  const ClassEntry* entry = m_classes.find(CIMName(String(className)));
  if (entry == nullptr) {
    throw CompileError(classLine, "instance of undeclared class " + quoteForMessage(className));
  }
  const CIMName& name = entry->decl->getName();
  // `entry` and `keys` refer into the class table and are used until the end of this function.
  // Nothing in an instance body declares a class, so the table gains no entries meanwhile.
  const std::vector<const CIMPropertyDecl*>& keys = m_classes.keys(*entry, classLine);
  if (keys.empty()) {
    throw CompileError(classLine,
                       "instance of class " + quoted(name) +
                           ", which declares no key property: its instances would have no path");
  }

  unsigned openLine = m_token.line;
  expectPunct('{', "opening the body of the instance of " + quoted(name));
  CIMPropertyArray properties;
  std::unordered_map<std::string, std::size_t> given;  // folded name -> index in properties
  while (!m_token.is('}')) {
    if (m_token.kind == Token::END) {
      throw CompileError(
          openLine, "expected '}' closing the instance of " + quoted(name) + ", found end of text");
    }
    // Parsed for its syntax and then dropped; a malformed list or a repeated qualifier is still an
    // error.
    if (m_token.is('[')) parseQualifierList();
    unsigned propertyLine = m_token.line;
    std::string propertyName = expectName("a property name or '}'");
    // Inherited or not, the property is judged by what findProperty returns for the class; its
    // declaration supplies the type for the value and the spelling for the stored name.
    const CIMPropertyDecl* decl =
        m_classes.findProperty(*entry, CIMName(String(propertyName)), propertyLine);
    if (decl == nullptr) {
      throw CompileError(propertyLine, "class " + quoted(name) + " declares no property " +
                                           quoteForMessage(propertyName));
    }
    // The size before the append is the index the property will get: 0 for the first, 1 for the
    // second. This holds because every way out between here and the append is a throw.
    if (!given.emplace(foldName(decl->getName()), properties.size()).second) {
      throw CompileError(propertyLine, "property " + quoted(decl->getName()) +
                                           " is given twice in the instance of " + quoted(name));
    }
    expectPunct('=', "after property " + quoted(decl->getName()));
    CIMValue value = convertPropertyValue(parseInitializer(), *decl, m_classes);
    expectPunct(';', "after the value of property " + quoted(decl->getName()));
    properties.append(CIMProperty(decl->getName(), value, decl->getDataType()));
  }
  advance();  // '}'
  expectPunct(';', "after the body of the instance of " + quoted(name));

  // Runs after the body because keys may be given at any position. An explicit NULL counts as
  // missing: `Name = NULL;` fails just like leaving Name out. The error carries the line of the
  // class name, since a missing key has no line of its own.
  for (const CIMPropertyDecl* key : keys) {
    auto it = given.find(foldName(key->getName()));
    if (it == given.end() || properties[it->second].getValue().isNull()) {
      throw CompileError(classLine, "the instance of " + quoted(name) +
                                        " gives no value for key property " +
                                        quoted(key->getName()));
    }
  }
  CIMInstance instance(name);
  instance.setProperties(properties);
  instances.append(instance);
}

// Keeps the rule the converters depend on: without braces there is exactly one element, so they
// may call front() unchecked. With braces there may be none, as `{}` is an empty array and not
// NULL.
Initializer Parser::parseInitializer() {
  Initializer init;
  init.line = m_token.line;
  if (!m_token.is('{')) {
    init.elements.push_back(parseLiteral());
    return init;
  }
  init.isArray = true;
  advance();  // '{'
  if (m_token.is('}')) {
    advance();
    return init;
  }
  while (true) {
    if (m_token.kind == Token::END) {
      throw CompileError(init.line, "expected '}' closing the array value, found end of text");
    }
    // Refuses '}' and '{' alike, so a trailing comma as in `{1, 2,}` and nested arrays are errors.
    init.elements.push_back(parseLiteral());
    if (m_token.is('}')) break;
    if (m_token.kind == Token::END) {
      throw CompileError(init.line, "expected '}' closing the array value, found end of text");
    }
    expectPunct(',', "or '}' between array elements");
  }
  advance();  // '}'
  return init;
}

Literal Parser::parseLiteral() {
  Literal lit;
  // Set before any token is consumed, so a string joined from pieces on several lines reports the
  // line of its first piece.
  lit.line = m_token.line;
  switch (m_token.kind) {
    case Token::NUMBER:
      lit = numberLiteral(m_token.text, m_token.line);
      advance();
      return lit;
    case Token::STRING:
      // Adjacent string literals are one string.
      lit.kind = Literal::STRING;
      // `"ab" "cd"` yields the text abcd, with nothing put between the pieces.
      while (m_token.kind == Token::STRING) {
        lit.text += m_token.text;
        advance();
      }
      return lit;
    case Token::CHAR:
      lit.kind = Literal::CHAR16;
      lit.codePoint = m_token.codePoint;
      advance();
      return lit;
    default:
      break;
  }
  // These words arrive as keywords and not as token kinds of their own, so they are tested after
  // the switch.
  if (m_token.isKeyword("true") || m_token.isKeyword("false")) {
    lit.kind = Literal::BOOLEAN;
    lit.boolean = m_token.isKeyword("true");
    lit.text = m_token.text;
  } else if (m_token.isKeyword("null")) {
    lit.kind = Literal::NULLVALUE;
    lit.text = m_token.text;
  } else {
    unexpected("a value (a number, string, character, TRUE, FALSE or NULL)");
  }
  advance();
  return lit;
}

}  // namespace mof
}  // namespace cim
