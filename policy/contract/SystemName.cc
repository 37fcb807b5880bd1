#include <vela/policy/PolicyRule.h>
#include <vela/policy/SchemaNames.h>

#include <vela/cim/Enumeration.h>
#include <vela/cim/Exception.h>

// Every create asks again: the name is not cached, so a changed computer
// system is seen at once. Only an answer that the namespace has no such
// class (CIM_ERR_INVALID_CLASS, or CIM_ERR_NOT_FOUND for the class) gives
// the default name, as an empty enumeration does. Every other failure, a
// CIM_ERR_FAILED or a timeout of a server that does have a computer system
// among them, reaches the caller: objects created under the default name
// there would belong to no system.
cim::String PolicyRule::GetSystemName(cim::CIMClient* client) {
  if (!client) return schema::kDefaultSystemName;
  cim::CIMInstanceEnumeration systems;
  try {
    systems =
        client->enumInstancesE(schema::kComputerSystemClass, cim::E_DEEP, cim::E_NOT_LOCAL_ONLY,
                               cim::E_EXCLUDE_QUALIFIERS, cim::E_EXCLUDE_CLASS_ORIGIN, 0);
  } catch (const cim::CIMException& e) {
    if (e.getErrNo() != cim::CIM_ERR_INVALID_CLASS && e.getErrNo() != cim::CIM_ERR_NOT_FOUND) {
      throw;
    }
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
