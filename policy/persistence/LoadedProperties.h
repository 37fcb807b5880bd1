#ifndef VELA_POLICY_PERSISTENCE_LOADEDPROPERTIES_H
#define VELA_POLICY_PERSISTENCE_LOADEDPROPERTIES_H

// What the loaders read of each policy class besides the keys (which every
// path a server returns carries): the property lists with which the
// targeted and the bulk load ask for instances, so that the replies leave
// out what no loader reads, above all an association's two references,
// which its path holds already.

#include <vela/cim/Array.h>
#include <vela/cim/CIMInstance.h>

namespace loading {

const cim::StringArray& ruleProperties();
const cim::StringArray& conditionProperties();
const cim::StringArray& actionProperties();
const cim::StringArray& conditionAssociationProperties();
const cim::StringArray& actionAssociationProperties();

// Adds to `instance` every key property its path holds that the instance
// lacks: a key is a property of the instance, with the same value either
// way. An instance without a path stays as it is.
void completeWithKeys(cim::CIMInstance& instance);

}  // namespace loading

#endif
