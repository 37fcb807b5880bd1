#ifndef VELA_POLICY_CONTRACT_SERVERCONTRACT_H
#define VELA_POLICY_CONTRACT_SERVERCONTRACT_H

// The fixed arguments with which the library calls the client: reads take
// whole instances (not local only, no qualifiers, no class origins, no
// property list); modifications send back the whole fetched instance with
// qualifiers included and no property list.

#include <exception>
#include <vector>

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
// attempt of this same create may have reached the server without its answer
// coming back: the server may have made that instance, so
// CIM_ERR_ALREADY_EXISTS then means the earlier attempt succeeded. The
// instance it made is found among the names of its class by the identifying
// (key) properties, rewritten with the values `instance` holds now (an edit
// made since the lost attempt wins), and adopted.
//
// `inDoubt` is set by a failure that may have reached the server (see
// mayHaveArrived) and cleared by any answer, except that it stays set until
// the adopting lookup has succeeded.
// Throws: what the client throws.
cim::CIMObjectPath create(cim::CIMClient& client, const cim::CIMInstance& instance, bool& inDoubt);

// As create(), for a member instance whose association is of class
// `associationClass` with the member as `role`: an instance that already
// exists under the member's keys and that no association refers to is left
// over by a command cut off between the two creates. It is adopted as
// create() adopts (values rewritten, path returned), so that the name is not
// blocked for ever. One that an association refers to is another member:
// its CIM_ERR_ALREADY_EXISTS reaches the caller.
cim::CIMObjectPath createMember(cim::CIMClient& client, const cim::CIMInstance& instance,
                                bool& inDoubt, const cim::CIMName& associationClass,
                                const cim::CIMName& role);

// False only for a failure after which the server certainly did not act on
// the request: no part of it was sent, or the server answered that it
// refused it. Answers of the CIMOM (CIMException) count as arrived.
bool mayHaveArrived(const std::exception& failure);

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

// The names of the instances of `associationClass` whose reference key
// `role` equals `target`, in enumeration order: one enumeration of names.
// Throws: what the client throws.
std::vector<cim::CIMObjectPath> namesReferencing(cim::CIMClient& client,
                                                 const cim::CIMName& associationClass,
                                                 const cim::CIMName& role,
                                                 const cim::CIMObjectPath& target);

// The value of the key `name` of `path`, or a null value when it has none.
cim::CIMValue keyValue(const cim::CIMObjectPath& path, const cim::CIMName& name);

}  // namespace contract

#endif
