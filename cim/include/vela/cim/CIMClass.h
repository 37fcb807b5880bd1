#ifndef VELA_CIM_CIMCLASS_H
#define VELA_CIM_CIMCLASS_H

#include "vela/cim/Array.h"
#include "vela/cim/CIMDataType.h"
#include "vela/cim/CIMName.h"
#include "vela/cim/CIMValue.h"
#include "vela/cim/Export.h"

namespace cim {

// A qualifier of a class or property declaration: Key, Association,
// Description, ... A flag qualifier written without a value holds true.
class VELA_CIM_EXPORT CIMQualifier {
 public:
  CIMQualifier() : m_value(CIMNULL) {}
  CIMQualifier(const CIMName& name, const CIMValue& value) : m_name(name), m_value(value) {}
  const CIMName& getName() const { return m_name; }
  const CIMValue& getValue() const { return m_value; }

 private:
  CIMName m_name;
  CIMValue m_value;
};

typedef Array<CIMQualifier> CIMQualifierArray;

// One property declared by a class.
class VELA_CIM_EXPORT CIMPropertyDecl {
 public:
  CIMPropertyDecl() : m_defaultValue(CIMNULL) {}
  CIMPropertyDecl(const CIMName& name, const CIMDataType& type)
      : m_name(name), m_type(type), m_defaultValue(CIMNULL) {}

  const CIMName& getName() const { return m_name; }
  const CIMDataType& getDataType() const { return m_type; }
  // For a REF property, the class it refers to.
  const CIMName& getReferenceClass() const { return m_referenceClass; }
  void setReferenceClass(const CIMName& c) { m_referenceClass = c; }
  // NULL when the declaration gives no default.
  const CIMValue& getDefaultValue() const { return m_defaultValue; }
  void setDefaultValue(const CIMValue& v) { m_defaultValue = v; }
  const CIMQualifierArray& getQualifiers() const { return m_qualifiers; }
  void addQualifier(const CIMQualifier& q) { m_qualifiers.append(q); }
  // The qualifier `name` (ignoring case) or null.
  const CIMQualifier* getQualifier(const CIMName& name) const;
  // Has the Key qualifier with a true (or no) value.
  bool isKey() const;

 private:
  CIMName m_name;
  CIMDataType m_type;
  CIMName m_referenceClass;
  CIMValue m_defaultValue;
  CIMQualifierArray m_qualifiers;
};

// A class declaration: what the embedded repository needs of a class to form
// instance paths and check instances.
class VELA_CIM_EXPORT CIMClass {
 public:
  CIMClass() = default;
  explicit CIMClass(const CIMName& name, const CIMName& superClass = CIMName())
      : m_name(name), m_superClass(superClass) {}

  const CIMName& getName() const { return m_name; }
  // Empty for a class without a superclass.
  const CIMName& getSuperClass() const { return m_superClass; }
  const CIMQualifierArray& getQualifiers() const { return m_qualifiers; }
  void addQualifier(const CIMQualifier& q) { m_qualifiers.append(q); }
  const CIMQualifier* getQualifier(const CIMName& name) const;
  bool isAssociation() const;

  // The properties this declaration itself declares, in declaration order
  // (inherited ones are the repository's to merge).
  const Array<CIMPropertyDecl>& getProperties() const { return m_properties; }
  void addProperty(const CIMPropertyDecl& p) { m_properties.append(p); }
  // The property `name` (ignoring case) or null.
  const CIMPropertyDecl* getProperty(const CIMName& name) const;

 private:
  CIMName m_name;
  CIMName m_superClass;
  CIMQualifierArray m_qualifiers;
  Array<CIMPropertyDecl> m_properties;
};

typedef Array<CIMClass> CIMClassArray;

}  // namespace cim

#endif
