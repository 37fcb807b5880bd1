/*
 * Creates and deletes instances so that a caller can repeat an attempt whose answer was lost. The
 * caller keeps the inDoubt flag between attempts: create sets it when a failed request may have
 * reached the server, and reads it when the next attempt finds the instance already there.
 * Existing instances are found by listing the names of a class and comparing keys, then rewritten
 * with the wanted values.
 */
#include "contract/ServerContract.h"

#include <vela/cim/Enumeration.h>
#include <vela/cim/Exception.h>

namespace contract {

namespace {

// True when every key of `path` is a property of `instance` with an equal
// value.
bool identifies(const cim::CIMObjectPath& path, const cim::CIMInstance& instance) {
  const cim::CIMPropertyArray& keys = path.getKeys();
  // Without this test a path with no keys would pass the loop and match any instance.
  if (keys.empty()) return false;
  for (const cim::CIMProperty& key : keys) {
    if (!(instance.getPropertyValue(key.getName()) == key.getValue())) return false;
  }
  return true;
}

// The stored instance `instance` names by its keys; a null path when the
// server lists none.
cim::CIMObjectPath findByKeys(cim::CIMClient& client, const cim::CIMInstance& instance) {
  cim::CIMObjectPathEnumeration names = client.enumInstanceNamesE(instance.getClassCIMName());
  while (names.hasMoreElements()) {
    cim::CIMObjectPath path = names.nextElement();
    if (identifies(path, instance)) return path;
  }
  return cim::CIMObjectPath(cim::CIMNULL);
}

// Gives the stored instance at `path` the values of `instance`.
cim::CIMObjectPath rewrite(cim::CIMClient& client, const cim::CIMInstance& instance,
                           const cim::CIMObjectPath& path) {
  // The caller's instance is const and need not carry the server's path, so a copy receives it
  // before being stored.
  cim::CIMInstance adopted = instance;
  adopted.setPath(path);
  store(client, adopted);
  return path;
}

bool alreadyExists(const cim::CIMException& e) {
  return e.getErrNo() == cim::CIM_ERR_ALREADY_EXISTS;
}

}  // namespace

// A CIMException counts as the server's answer, and a transport failure reports for itself.
// Anything else counts as arrived, because a wrong "no" would make create treat its own earlier
// instance as someone else's.
bool mayHaveArrived(const std::exception& failure) {
  if (dynamic_cast<const cim::CIMException*>(&failure)) return true;
  if (auto transport = dynamic_cast<const cim::TransportException*>(&failure)) {
    return transport->requestMayHaveArrived();
  }
  return true;
}

// Start with inDoubt false and pass the same variable to each retry. If the first attempt is
// stored but its answer is lost, the flag becomes true; the second gets CIM_ERR_ALREADY_EXISTS,
// finds the instance by its keys, rewrites it and returns its path.
cim::CIMObjectPath create(cim::CIMClient& client, const cim::CIMInstance& instance, bool& inDoubt) {
  try {
    cim::CIMObjectPath path = client.createInstance(instance);
    inDoubt = false;
    return path;
  } catch (const cim::CIMException& e) {
    // With no doubt left by an earlier attempt, an existing instance is not this caller's, so the
    // error goes on.
    if (!inDoubt || !alreadyExists(e)) {
      inDoubt = false;
      throw;
    }
    // The mark stays until the lookup has answered: a failure here leaves
    // the next attempt just as much in doubt.
    const cim::CIMObjectPath made = findByKeys(client, instance);
    if (!made) {
      inDoubt = false;
      throw;
    }
    rewrite(client, instance, made);
    inDoubt = false;
    return made;
  } catch (const std::exception& e) {
    if (mayHaveArrived(e)) inDoubt = true;
    throw;
  }
}

cim::CIMObjectPath createMember(cim::CIMClient& client, const cim::CIMInstance& instance,
                                bool& inDoubt, const cim::CIMName& associationClass,
                                const cim::CIMName& role) {
  try {
    return create(client, instance, inDoubt);
  } catch (const cim::CIMException& e) {
    if (!alreadyExists(e)) throw;
    const cim::CIMObjectPath existing = findByKeys(client, instance);
    // An existing instance is adopted only while no association names it in this role; one that is
    // referenced already belongs somewhere, and the original error is rethrown.
    if (!existing || !namesReferencing(client, associationClass, role, existing).empty()) throw;
    return rewrite(client, instance, existing);
  }
}

// An instance already gone counts as removed, so a delete can be repeated.
void remove(cim::CIMClient& client, const cim::CIMObjectPath& path) {
  try {
    client.deleteInstance(path);
  } catch (const cim::CIMException& e) {
    if (e.getErrNo() != cim::CIM_ERR_NOT_FOUND) throw;
  }
}

cim::CIMValue keyValue(const cim::CIMObjectPath& path, const cim::CIMName& name) {
  for (const cim::CIMProperty& key : path.getKeys()) {
    if (key.getName().equals(name)) return key.getValue();
  }
  return cim::CIMValue(cim::CIMNULL);
}

std::vector<cim::CIMObjectPath> namesReferencing(cim::CIMClient& client,
                                                 const cim::CIMName& associationClass,
                                                 const cim::CIMName& role,
                                                 const cim::CIMObjectPath& target) {
  std::vector<cim::CIMObjectPath> found;
  cim::CIMObjectPathEnumeration names = client.enumInstanceNamesE(associationClass);
  while (names.hasMoreElements()) {
    cim::CIMObjectPath name = names.nextElement();
    const cim::CIMValue value = keyValue(name, role);
    // The key may be absent or of another type, so this is settled before the value is read as a
    // single path.
    if (value.isNull() || value.getType() != cim::CIMDataType::REFERENCE || value.isArray()) {
      continue;
    }
    cim::CIMObjectPath referenced;
    value.get(referenced);
    if (target.equals(referenced)) found.push_back(std::move(name));
  }
  return found;
}

void removeReferencing(cim::CIMClient& client, const cim::CIMName& associationClass,
                       const cim::CIMName& role, const cim::CIMObjectPath& target) {
  // The names are all collected before the first deletion. If one deletion fails the rest remain,
  // and a second call takes up what is left.
  for (const cim::CIMObjectPath& name : namesReferencing(client, associationClass, role, target)) {
    remove(client, name);
  }
}

}  // namespace contract
