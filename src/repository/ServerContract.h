#ifndef VELA_POLICY_REPOSITORY_SERVERCONTRACT_H
#define VELA_POLICY_REPOSITORY_SERVERCONTRACT_H

// The fixed arguments with which the library calls the client: reads take
// whole instances (not local only, no qualifiers, no class origins, no
// property list); modifications send back the whole fetched instance with
// qualifiers included and no property list.

#include <vela/cim/CIMClient.h>
#include <vela/cim/CIMInstance.h>
#include <vela/cim/CIMObjectPath.h>

namespace contract {

// True when `path` names something: neither null nor empty (a
// default-constructed path has no class and no keys). No request is ever
// sent for a path that fails this test.
inline bool hasPath(const cim::CIMObjectPath& path) { return path && !path.isEmpty(); }

inline cim::CIMInstance fetch(cim::CIMClient& client, const cim::CIMObjectPath& path) {
  return client.getInstance(path, cim::E_NOT_LOCAL_ONLY, cim::E_EXCLUDE_QUALIFIERS,
                            cim::E_EXCLUDE_CLASS_ORIGIN, 0);
}

inline void store(cim::CIMClient& client, const cim::CIMInstance& instance) {
  client.modifyInstance(instance, cim::E_INCLUDE_QUALIFIERS, 0);
}

// Creates `instance` and returns its path. `inDoubt` says whether an earlier
// attempt of this same create went out without an answer (a lost reply): the
// server may have made that instance, so CIM_ERR_ALREADY_EXISTS then means
// the earlier attempt succeeded, and the instance it made is found among the
// names of its class by the identifying (key) properties and adopted. A
// failure without an answer sets `inDoubt`; any answer clears it.
// Throws: what the client throws.
cim::CIMObjectPath create(cim::CIMClient& client, const cim::CIMInstance& instance, bool& inDoubt);

// Deletes the instance at `path`. One already gone (CIM_ERR_NOT_FOUND) counts
// as deleted, so that a commit retried after a partial delete can finish.
// Throws: every other error of the client.
void remove(cim::CIMClient& client, const cim::CIMObjectPath& path);

// Deletes every instance of `associationClass` whose reference `role` is
// `target`, found among the class's instance names: for a member whose
// association path is not known (a member a result handler built, or one
// whose association create went out without an answer), so that no
// association is left referring to the member once it is gone. Each delete
// as remove().
// Throws: what the client throws.
void removeReferencing(cim::CIMClient& client, const cim::CIMName& associationClass,
                       const cim::CIMName& role, const cim::CIMObjectPath& target);

}  // namespace contract

#endif
