#include "vela/cim/CIMClass.h"

namespace cim {

namespace {

const CIMQualifier* findQualifier(const CIMQualifierArray& qualifiers, const CIMName& name) {
  for (const CIMQualifier& q : qualifiers) {
    if (q.getName() == name) return &q;
  }
  return nullptr;
}

// A flag qualifier holds when it is present with no value or a true boolean
// value; Key(false) and a non-boolean value do not set the flag.
bool flagIsSet(const CIMQualifier* q) {
  if (q == nullptr) return false;
  const CIMValue& v = q->getValue();
  if (v.isNull()) return true;
  return v.getType() == CIMDataType::BOOLEAN && !v.isArray() && v.toBool();
}

}  // namespace

const CIMQualifier* CIMPropertyDecl::getQualifier(const CIMName& name) const {
  return findQualifier(m_qualifiers, name);
}

bool CIMPropertyDecl::isKey() const { return flagIsSet(getQualifier("Key")); }

const CIMQualifier* CIMClass::getQualifier(const CIMName& name) const {
  return findQualifier(m_qualifiers, name);
}

bool CIMClass::isAssociation() const { return flagIsSet(getQualifier("Association")); }

const CIMPropertyDecl* CIMClass::getProperty(const CIMName& name) const {
  for (const CIMPropertyDecl& p : m_properties) {
    if (p.getName() == name) return &p;
  }
  return nullptr;
}

}  // namespace cim
