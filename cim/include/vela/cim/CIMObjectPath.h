#ifndef VELA_CIM_CIMOBJECTPATH_H
#define VELA_CIM_CIMOBJECTPATH_H

#include <utility>

#include "vela/cim/CIMName.h"
#include "vela/cim/CIMProperty.h"
#include "vela/cim/CIMValue.h"
#include "vela/cim/Export.h"
#include "vela/cim/String.h"
#include "vela/cim/Types.h"

namespace cim {

// The path of an instance: namespace, class name, ordered key bindings and an
// optional host.
//
// Null and empty are different states. CIMObjectPath() is empty (no class, no
// keys) but not null: its boolean test is true. CIMObjectPath(CIMNULL) and
// setNull() make it null: its boolean test is false. Reading a null path's
// parts throws NullObjectException; setting a part makes it non-null.
class VELA_CIM_EXPORT CIMObjectPath {
 public:
  CIMObjectPath();
  explicit CIMObjectPath(CIMNULL_t);
  explicit CIMObjectPath(const CIMName& className, const String& nameSpace = String());
  CIMObjectPath(const CIMName& className, const CIMPropertyArray& keys);
  // The same, taking over `className` and `keys` (decoders build many).
  CIMObjectPath(CIMName&& className, CIMPropertyArray&& keys)
      : m_isNull(false), m_className(std::move(className)), m_keys(std::move(keys)) {}

  explicit operator bool() const { return !m_isNull; }
  bool isNull() const { return m_isNull; }
  void setNull();
  // No class name and no keys (the default-constructed state). False when null.
  bool isEmpty() const;

  const String& getNameSpace() const;
  CIMObjectPath& setNameSpace(const String& ns);
  // The host, or the empty string for a local path.
  const String& getHost() const;
  CIMObjectPath& setHost(const String& host);
  String getClassName() const;
  const CIMName& getClassCIMName() const;
  CIMObjectPath& setClassName(const CIMName& className);

  // Key bindings in the order they were added.
  const CIMPropertyArray& getKeys() const;
  CIMObjectPath& setKeys(const CIMPropertyArray& keys);
  // Appends a key binding, or replaces the value of the key of that name
  // (ignoring case) in place.
  CIMObjectPath& addKey(const CIMName& name, const CIMValue& value);
  // The value of the key `name` (ignoring case); the NULL value when absent.
  CIMValue getKeyValue(const CIMName& name) const;

  // True when both are null, or neither is and namespace (ignoring case; an
  // empty namespace on either side matches any), class name (ignoring case)
  // and keys (as a set: names ignoring case, values by CIMValue ==) match.
  // The host is ignored. False when exactly one is null.
  bool equals(const CIMObjectPath& other) const;

  // "/namespace:Class.key1=\"v1\",key2=\"v2\"": keys in key order, every value
  // double-quoted with \ and " backslash-escaped, a reference key nesting its
  // own toString(); "//host" prefixed when a host is set. A path without keys
  // ends after the class name. The null path gives "(null)".
  String toString() const;

  friend bool operator==(const CIMObjectPath& a, const CIMObjectPath& b) { return a.equals(b); }
  friend bool operator!=(const CIMObjectPath& a, const CIMObjectPath& b) { return !a.equals(b); }

 private:
  void requireNotNull(const char* what) const;

  bool m_isNull;
  String m_host;
  String m_nameSpace;
  CIMName m_className;
  CIMPropertyArray m_keys;
};

typedef Array<CIMObjectPath> CIMObjectPathArray;

}  // namespace cim

#endif
