#ifndef VELA_CIM_CIMINSTANCE_H
#define VELA_CIM_CIMINSTANCE_H

#include <utility>

#include "vela/cim/CIMName.h"
#include "vela/cim/CIMObjectPath.h"
#include "vela/cim/CIMProperty.h"
#include "vela/cim/CIMValue.h"
#include "vela/cim/Export.h"

namespace cim {

// An instance: a class name and properties in the order the instance holds
// them. An instance fetched with getInstance or delivered by an enumeration
// remembers the path it came from (getPath); modifyInstance addresses that
// path. A new instance's path is null.
class VELA_CIM_EXPORT CIMInstance {
 public:
  CIMInstance();
  explicit CIMInstance(const CIMName& className);
  explicit CIMInstance(CIMName&& className) : m_className(std::move(className)), m_path(CIMNULL) {}

  String getClassName() const { return m_className.toString(); }
  const CIMName& getClassCIMName() const { return m_className; }
  CIMInstance& setClassName(const CIMName& className);

  // Properties in the order the instance holds them.
  const CIMPropertyArray& getProperties() const { return m_properties; }
  CIMInstance& setProperties(const CIMPropertyArray& properties);
  CIMInstance& setProperties(CIMPropertyArray&& properties) {
    m_properties = std::move(properties);
    return *this;
  }
  // Replaces the value of the property `name` (ignoring case, position and
  // spelling kept) or appends a new property at the end.
  CIMInstance& setProperty(const CIMName& name, const CIMValue& value);
  // The same, keeping `property`'s declared type.
  CIMInstance& setProperty(const CIMProperty& property);
  // The NULL value both when there is no such property and when it holds no
  // value; never throws for a missing name.
  CIMValue getPropertyValue(const CIMName& name) const;
  // The property `name` (ignoring case), or null when absent. The pointer is
  // valid until the instance changes.
  const CIMProperty* getProperty(const CIMName& name) const;
  bool removeProperty(const CIMName& name);

  // The path the instance came from, null for an instance built by the caller.
  const CIMObjectPath& getPath() const { return m_path; }
  CIMInstance& setPath(const CIMObjectPath& path) {
    m_path = path;
    return *this;
  }
  CIMInstance& setPath(CIMObjectPath&& path) {
    m_path = std::move(path);
    return *this;
  }

  // Same class name (ignoring case) and the same properties in the same order.
  // The remembered path is not compared.
  friend VELA_CIM_EXPORT bool operator==(const CIMInstance& a, const CIMInstance& b);
  friend bool operator!=(const CIMInstance& a, const CIMInstance& b) { return !(a == b); }

 private:
  CIMName m_className;
  CIMPropertyArray m_properties;
  CIMObjectPath m_path;
};

typedef Array<CIMInstance> CIMInstanceArray;

}  // namespace cim

#endif
