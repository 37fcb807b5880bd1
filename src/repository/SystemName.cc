#include <vela/policy/PolicyRule.h>

#include <vela/cim/Enumeration.h>
#include <vela/cim/Exception.h>

#include "repository/SchemaNames.h"

// Every create asks again: the name is not cached, so a changed computer
// system is seen at once. Only a CIM status error of the enumeration is
// absorbed (the class may be missing from the namespace); everything else
// reaches the caller.
cim::String PolicyRule::GetSystemName(cim::CIMClient* client) {
  if (!client) return schema::kDefaultSystemName;
  cim::CIMInstanceEnumeration systems;
  try {
    systems = client->enumInstancesE(schema::kComputerSystemClass, cim::E_DEEP,
                                     cim::E_NOT_LOCAL_ONLY, cim::E_EXCLUDE_QUALIFIERS,
                                     cim::E_EXCLUDE_CLASS_ORIGIN, 0);
  } catch (const cim::CIMException&) {
    systems.clear();
  }
  if (!systems.hasMoreElements()) return schema::kDefaultSystemName;
  cim::CIMInstance first = systems.nextElement();
  for (const cim::CIMProperty& property : first.getProperties()) {
    const cim::CIMName& name = property.getName();
    cim::CIMValue value = first.getPropertyValue(name);
    if (value && name.toString().equals(schema::kName)) return value.toString();
  }
  return schema::kDefaultSystemName;
}
