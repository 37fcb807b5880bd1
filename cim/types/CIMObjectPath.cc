/*
 * Names a CIM object by host, namespace, class and keys, and compares and prints such names. A
 * path can also be null, which is not the same as empty: the getters call requireNotNull and throw
 * on a null path, while the setters and addKey make it non-null again. Equality matches keys by
 * name, whatever their order.
 */
#include "vela/cim/CIMObjectPath.h"

#include <string>

#include "vela/cim/Exception.h"

namespace cim {

namespace {

const CIMProperty* findKey(const CIMPropertyArray& keys, const CIMName& name) {
  for (const CIMProperty& k : keys) {
    if (k.getName() == name) return &k;
  }
  return nullptr;
}

// Every key of `a` is in `b` under a name equal ignoring case, with an equal
// value.
bool keysContained(const CIMPropertyArray& a, const CIMPropertyArray& b) {
  for (const CIMProperty& k : a) {
    const CIMProperty* other = findKey(b, k.getName());
    if (!other || other->getValue() != k.getValue()) return false;
  }
  return true;
}

// `text` double-quoted, with \ and " escaped by a backslash.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    // Without the escape, a quote inside a value would look like its end; a"b is written as
    // "a\"b".
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + '"';
}

}  // namespace

CIMObjectPath::CIMObjectPath() : m_isNull(false) {}

CIMObjectPath::CIMObjectPath(CIMNULL_t) : m_isNull(true) {}

CIMObjectPath::CIMObjectPath(const CIMName& className, const String& nameSpace)
    : m_isNull(false), m_nameSpace(nameSpace), m_className(className) {}

CIMObjectPath::CIMObjectPath(const CIMName& className, const CIMPropertyArray& keys)
    : m_isNull(false), m_className(className), m_keys(keys) {}

void CIMObjectPath::setNull() {
  m_isNull = true;
  // The parts are emptied too, so that a later setter, which makes the path non-null again, does
  // not bring old parts back.
  m_host = String();
  m_nameSpace = String();
  m_className = CIMName();
  m_keys.clear();
}

// Host and namespace are not looked at, so a path with only a namespace still counts as empty.
bool CIMObjectPath::isEmpty() const { return !m_isNull && m_className.empty() && m_keys.empty(); }

void CIMObjectPath::requireNotNull(const char* what) const {
  if (m_isNull) {
    throw NullObjectException(std::string("CIMObjectPath::") + what + ": the path is null");
  }
}

const String& CIMObjectPath::getNameSpace() const {
  requireNotNull("getNameSpace");
  return m_nameSpace;
}

CIMObjectPath& CIMObjectPath::setNameSpace(const String& ns) {
  m_isNull = false;
  m_nameSpace = ns;
  return *this;
}

const String& CIMObjectPath::getHost() const {
  requireNotNull("getHost");
  return m_host;
}

CIMObjectPath& CIMObjectPath::setHost(const String& host) {
  m_isNull = false;
  m_host = host;
  return *this;
}

String CIMObjectPath::getClassName() const {
  requireNotNull("getClassName");
  return m_className.toString();
}

const CIMName& CIMObjectPath::getClassCIMName() const {
  requireNotNull("getClassCIMName");
  return m_className;
}

CIMObjectPath& CIMObjectPath::setClassName(const CIMName& className) {
  m_isNull = false;
  m_className = className;
  return *this;
}

const CIMPropertyArray& CIMObjectPath::getKeys() const {
  requireNotNull("getKeys");
  return m_keys;
}

CIMObjectPath& CIMObjectPath::setKeys(const CIMPropertyArray& keys) {
  m_isNull = false;
  m_keys = keys;
  return *this;
}

CIMObjectPath& CIMObjectPath::addKey(const CIMName& name, const CIMValue& value) {
  m_isNull = false;
  // A key already present gets the new value in place, so addKey does not add a second key of the
  // same name. The constructor and setKeys take their array as given, without this check.
  for (CIMProperty& k : m_keys) {
    if (k.getName() == name) {
      k.setValue(value);
      return *this;
    }
  }
  m_keys.append(CIMProperty(name, value));
  return *this;
}

CIMValue CIMObjectPath::getKeyValue(const CIMName& name) const {
  requireNotNull("getKeyValue");
  const CIMProperty* k = findKey(m_keys, name);
  // NULL here means either that the key is absent or that it holds NULL.
  return k ? k->getValue() : CIMValue(CIMNULL);
}

bool CIMObjectPath::equals(const CIMObjectPath& other) const {
  // Two null paths are equal, and a null path differs from any other, even an empty one.
  if (m_isNull || other.m_isNull) return m_isNull && other.m_isNull;
  // An empty namespace stands for "the client's namespace", whatever it is.
  const bool sameNameSpace = m_nameSpace.empty() || other.m_nameSpace.empty() ||
                             m_nameSpace.equalsIgnoreCase(other.m_nameSpace);
  // The host is not compared. Keys are checked both ways because a list may repeat a name: A=1,A=1
  // is contained in A=1,B=2 and has the same size, but the reverse check fails on B.
  return sameNameSpace && m_className == other.m_className &&
         m_keys.size() == other.m_keys.size() && keysContained(m_keys, other.m_keys) &&
         keysContained(other.m_keys, m_keys);
}

// With a host and no namespace the ':' stays ("//host/:Class"), so the class
// name can never be read as a namespace.
String CIMObjectPath::toString() const {
  if (m_isNull) return String("(null)");
  std::string out;
  if (!m_host.empty()) out += "//" + m_host.toStdString();
  if (!m_nameSpace.empty() || !m_host.empty()) out += "/" + m_nameSpace.toStdString() + ":";
  out += m_className.toString().toStdString();
  for (std::size_t i = 0; i < m_keys.size(); ++i) {
    out += i == 0 ? '.' : ',';
    // Values are quoted whatever their type: host h, namespace root, class C and a key K whose
    // text is 5 give //h/root:C.K="5".
    out += m_keys[i].getName().toString().toStdString() + "=" +
           quoted(m_keys[i].getValue().toString().toStdString());
  }
  return String(std::move(out));
}

}  // namespace cim
