/*
 * Reads an object path from left to right with the cursor m_pos, resolving names against the class
 * table as it goes. The order of steps is fixed: host and namespace, class, key bindings, then the
 * check for missing keys. The class supplies the types for the key values, and m_seen, filled by
 * the bindings, feeds the final check. A reference key starts a new reader on its unescaped value,
 * one level deeper. Faults the reader finds itself quote the whole path.
 */
#include "PathParser.h"

#include <unordered_set>

#include "CompileError.h"
#include "Limits.h"
#include "Literal.h"
#include "ValueConverter.h"

namespace cim {
namespace mof {

namespace {

// Bytes from 0x80 up are accepted, so UTF-8 letters may stand in names. Without the cast such a
// byte would be negative where char is signed, and the comparison would fail.
bool isNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

bool isName(const std::string& s) {
  if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
  for (char c : s) {
    if (!isNameChar(c)) return false;
  }
  return true;
}

// Namespaces are names joined by '/'.
bool isNamespace(const std::string& s) {
  // Each piece between slashes must be a name: `root/cimv2` passes as two names, while an empty
  // text, `root//x` and `root/` fail on an empty piece.
  std::size_t begin = 0;
  while (true) {
    std::size_t slash = s.find('/', begin);
    std::size_t end = slash == std::string::npos ? s.size() : slash;
    if (!isName(s.substr(begin, end - begin))) return false;
    if (slash == std::string::npos) return true;
    begin = slash + 1;
  }
}

// One reading of a path text; each instance reads one text once, left to right.
class PathReader {
 public:
  PathReader(const std::string& text, const ClassTable& classes, unsigned line, int depth)
      : m_text(text), m_classes(classes), m_line(line), m_depth(depth) {}

  CIMObjectPath read(const CIMName& expectedClass) {
    // Bounds the recursion through readValue. The outermost path has depth 0 and counts as a
    // level, so exactly kMaxPathNesting levels are accepted.
    if (m_depth >= kMaxPathNesting) {
      fail("references nest deeper than " + std::to_string(kMaxPathNesting) + " levels");
    }
    CIMObjectPath path;
    readHostAndNamespace(path);
    const ClassEntry& entry = readClass(path, expectedClass);
    if (m_pos < m_text.size()) {
      if (m_text[m_pos] != '.') fail("expected '.' and key bindings after the class name");
      ++m_pos;
      readKeys(path, entry);
    }
    // Runs even when no bindings were written, so a bare class name passes only for a class
    // without keys.
    checkAllKeysGiven(path, entry);
    return path;
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw CompileError(m_line, "malformed object path " + quoteForMessage(m_text) + ": " + what);
  }

  void readHostAndNamespace(CIMObjectPath& path) {
    if (m_text.compare(0, 2, "//") == 0) {
      std::size_t slash = m_text.find('/', 2);
      // slash == 2 means an empty host, as in `///root`.
      if (slash == std::string::npos || slash == 2) fail("expected a host and '/' after '//'");
      path.setHost(String(m_text.substr(2, slash - 2)));
      // Stays on the '/' after the host, which the namespace step below skips.
      m_pos = slash;
    }
    // Namespaces and class names hold no '.', so the namespace, if any, ends
    // at the last ':' before the first '.'.
    std::size_t dot = m_text.find('.', m_pos);
    std::size_t headEnd = dot == std::string::npos ? m_text.size() : dot;
    // In `root/cimv2:X.Name="a:b"` the first '.' is at 12, so the search runs back from 11 and
    // finds the ':' at 10. The colon inside the value is never considered. The namespace is then
    // the first ten characters and the class starts at 11.
    std::size_t colon = m_text.rfind(':', headEnd == 0 ? 0 : headEnd - 1);
    // rfind searches back to the start of the text, so it can hit a colon in the host, such as the
    // one before a port. Such a hit lies before m_pos and is no namespace separator.
    if (colon != std::string::npos && colon >= m_pos) {
      std::size_t nsBegin = m_pos < m_text.size() && m_text[m_pos] == '/' ? m_pos + 1 : m_pos;
      std::string ns = colon > nsBegin ? m_text.substr(nsBegin, colon - nsBegin) : std::string();
      if (!isNamespace(ns)) fail("expected a namespace (names joined by '/') before ':'");
      path.setNameSpace(String(ns));
      m_pos = colon + 1;
    } else if (m_pos < m_text.size() && m_text[m_pos] == '/') {
      // Reached with a leading '/' but no ':', as in `/root/cimv2`, where no class name can be
      // told apart.
      fail("expected ':' after the namespace");
    }
  }

  const ClassEntry& readClass(CIMObjectPath& path, const CIMName& expectedClass) {
    std::size_t end = m_pos;
    while (end < m_text.size() && m_text[end] != '.') ++end;
    std::string name = m_text.substr(m_pos, end - m_pos);
    if (!isName(name)) fail("expected a class name");
    const ClassEntry* entry = m_classes.find(CIMName(String(name)));
    if (entry == nullptr) fail("class " + quoteForMessage(name) + " is not declared");
    // An empty expectedClass means that the caller accepts paths of any declared class.
    if (!expectedClass.empty() && !m_classes.derivesFrom(*entry, expectedClass, m_line)) {
      fail("expected a path of class " + quoteForMessage(expectedClass.toString().toStdString()) +
           " or a subclass, found class " + quoteForMessage(name));
    }
    // Stores the name as declared, not as spelled in the path.
    path.setClassName(entry->decl->getName());
    m_pos = end;
    return *entry;
  }

  void readKeys(CIMObjectPath& path, const ClassEntry& entry) {
    CIMPropertyArray keys;
    while (true) {
      // Starts at the cursor, which stands on a key name, so an '=' inside an earlier value is
      // already behind. After a trailing comma nothing is left to find and the path is refused.
      std::size_t eq = m_text.find('=', m_pos);
      if (eq == std::string::npos) fail("expected '=' after a key name");
      std::string name = m_text.substr(m_pos, eq - m_pos);
      if (!isName(name)) fail("expected a key name before '='");
      const CIMPropertyDecl* decl = m_classes.findProperty(entry, CIMName(String(name)), m_line);
      if (decl == nullptr || !decl->isKey()) {
        fail("class " + quoteForMessage(entry.decl->getName().toString().toStdString()) +
             " has no key property " + quoteForMessage(name));
      }
      // Keyed by the folded declared name, the same form checkAllKeysGiven looks up.
      if (!m_seen.insert(foldName(decl->getName())).second)
        fail("key " + quoteForMessage(name) + " is given twice");
      m_pos = eq + 1;
      keys.append(CIMProperty(decl->getName(), readValue(*decl), decl->getDataType()));
      if (m_pos == m_text.size()) break;
      if (m_text[m_pos] != ',')
        fail("expected ',' or the end after the value of key " + quoteForMessage(name));
      ++m_pos;
    }
    path.setKeys(keys);
  }

  // Extracts the raw text first and interprets it by the declared type second. It leaves m_pos on
  // the character after the value, which readKeys requires to be ',' or the end.
  CIMValue readValue(const CIMPropertyDecl& decl) {
    std::string subject = "key " + quoteForMessage(decl.getName().toString().toStdString());
    bool quoted = m_pos < m_text.size() && m_text[m_pos] == '"';
    std::string raw;
    if (quoted) {
      ++m_pos;
      while (true) {
        if (m_pos >= m_text.size()) fail("expected '\"' closing the value of " + subject);
        char c = m_text[m_pos++];
        if (c == '"') break;
        // A backslash makes the next character literal, whatever it is. Each nesting level removes
        // one layer: from `A.r="B.k=\"x\""` the nested reader gets `B.k="x"`.
        if (c == '\\' && m_pos < m_text.size()) c = m_text[m_pos++];
        raw += c;
      }
    } else {
      // An unquoted value runs to the next comma, so a value that contains one has to be quoted.
      std::size_t end = m_text.find(',', m_pos);
      if (end == std::string::npos) end = m_text.size();
      raw = m_text.substr(m_pos, end - m_pos);
      m_pos = end;
    }

    CIMDataType::Type type = decl.getDataType().getType();
    Literal lit;
    lit.line = m_line;
    lit.text = raw;
    switch (type) {
      case CIMDataType::REFERENCE:
        if (!quoted) fail("expected a quoted object path for " + subject);
        // The nested reader keeps a reference to `raw`, which outlives it here. It has its own
        // m_pos and m_seen, so keys of the inner path do not collide with those of the outer one.
        return CIMValue(
            PathReader(raw, m_classes, m_line, m_depth + 1).read(decl.getReferenceClass()));
      case CIMDataType::STRING:
      case CIMDataType::DATETIME:
        if (!quoted) fail("expected a quoted value for " + subject);
        lit.kind = Literal::STRING;
        break;
      case CIMDataType::CHAR16:
        // The size is taken after unescaping, so `"\""` counts as one character.
        if (!quoted || raw.size() != 1) fail("expected one quoted character for " + subject);
        lit.kind = Literal::CHAR16;
        lit.codePoint = static_cast<unsigned char>(raw[0]);
        break;
      case CIMDataType::BOOLEAN:
        lit.kind = Literal::BOOLEAN;
        if (foldName(CIMName(String(raw))) == "true") {
          lit.boolean = true;
        } else if (foldName(CIMName(String(raw))) != "false") {
          fail("expected true or false for " + subject);
        }
        break;
      default:
        // The remaining types are numeric, quoted or not: `"5"` and `5` give the same literal.
        // convertScalar then checks the range.
        lit = numberLiteral(raw, m_line);
        break;
    }
    return convertScalar(lit, type, subject);
  }

  void checkAllKeysGiven(const CIMObjectPath& path, const ClassEntry& entry) {
    for (const CIMPropertyDecl* key : m_classes.keys(entry, m_line)) {
      if (m_seen.count(foldName(key->getName())) == 0) {
        fail("expected a value for key " +
             quoteForMessage(key->getName().toString().toStdString()) + " of class " +
             quoteForMessage(path.getClassName().toStdString()));
      }
    }
  }

  // Held by reference, like the class table: both must outlive the reader.
  const std::string& m_text;
  const ClassTable& m_classes;
  unsigned m_line;
  int m_depth;
  std::size_t m_pos = 0;
  std::unordered_set<std::string> m_seen;
};

}  // namespace

CIMObjectPath parseObjectPath(const std::string& text, const CIMName& expectedClass,
                              const ClassTable& classes, unsigned line, int depth) {
  return PathReader(text, classes, line, depth).read(expectedClass);
}

}  // namespace mof
}  // namespace cim
