#include "repository/ServerContract.h"

#include <vela/cim/Enumeration.h>
#include <vela/cim/Exception.h>

namespace contract {

namespace {

// True when every key of `path` is a property of `instance` with an equal value.
bool identifies(const cim::CIMObjectPath& path, const cim::CIMInstance& instance) {
  const cim::CIMPropertyArray& keys = path.getKeys();
  if (keys.empty()) return false;
  for (const cim::CIMProperty& key : keys) {
    if (!(instance.getPropertyValue(key.getName()) == key.getValue())) return false;
  }
  return true;
}

}  // namespace

cim::CIMObjectPath create(cim::CIMClient& client, const cim::CIMInstance& instance, bool& inDoubt) {
  try {
    cim::CIMObjectPath path = client.createInstance(instance);
    inDoubt = false;
    return path;
  } catch (const cim::CIMException& e) {
    const bool earlierAttemptMadeIt = inDoubt && e.getErrNo() == cim::CIM_ERR_ALREADY_EXISTS;
    inDoubt = false;
    if (earlierAttemptMadeIt) {
      cim::CIMObjectPathEnumeration names = client.enumInstanceNamesE(instance.getClassCIMName());
      while (names.hasMoreElements()) {
        cim::CIMObjectPath path = names.nextElement();
        if (identifies(path, instance)) return path;
      }
    }
    throw;
  } catch (...) {
    inDoubt = true;
    throw;
  }
}

void remove(cim::CIMClient& client, const cim::CIMObjectPath& path) {
  try {
    client.deleteInstance(path);
  } catch (const cim::CIMException& e) {
    if (e.getErrNo() != cim::CIM_ERR_NOT_FOUND) throw;
  }
}

void removeReferencing(cim::CIMClient& client, const cim::CIMName& associationClass,
                       const cim::CIMName& role, const cim::CIMObjectPath& target) {
  cim::CIMObjectPathEnumeration names = client.enumInstanceNamesE(associationClass);
  while (names.hasMoreElements()) {
    const cim::CIMObjectPath name = names.nextElement();
    for (const cim::CIMProperty& key : name.getKeys()) {
      const cim::CIMValue& value = key.getValue();
      if (!key.getName().equals(role) || value.isNull() ||
          value.getType() != cim::CIMDataType::REFERENCE || value.isArray()) {
        continue;
      }
      cim::CIMObjectPath referenced;
      value.get(referenced);
      if (target.equals(referenced)) remove(client, name);
      break;
    }
  }
}

}  // namespace contract
