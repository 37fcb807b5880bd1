#ifndef VELA_CIM_EMBEDDED_INSTANCERULES_H
#define VELA_CIM_EMBEDDED_INSTANCERULES_H

// What the class declarations demand of instances: which properties they may
// hold, with which types, how their paths are formed and what a modification
// may change. Every rule throws the CIMException a CIMOM would answer with;
// `ns` only names the namespace in messages.

#include "ClassCatalog.h"
#include "vela/cim/Array.h"
#include "vela/cim/CIMInstance.h"
#include "vela/cim/CIMObjectPath.h"

namespace cim {
namespace embedded {

// Returns `instance` as it is stored: the same properties in the same order,
// with untyped numeric values turned into the declared integer type and
// without a remembered path.
// Throws: CIMException CIM_ERR_INVALID_PARAMETER for a property `cls` does
//         not declare or a property given twice; CIM_ERR_TYPE_MISMATCH for a
//         non-NULL value whose type or array-ness differs from the
//         declaration (a string declared EmbeddedInstance or EmbeddedObject
//         takes embedded instances), or an untyped value out of range.
CIMInstance conformInstance(const ClassView& cls, const CIMInstance& instance, const String& ns);

// Returns the path of `instance`, without a namespace: the class name as
// declared and one key binding per key property of `cls`, in its order.
// Throws: CIMException CIM_ERR_INVALID_PARAMETER when a key property is
//         missing or NULL.
CIMObjectPath instancePath(const ClassView& cls, const CIMInstance& instance, const String& ns);

// Throws: CIMException CIM_ERR_FAILED "Attempted to modify a key property"
//         when `sent` holds a key property whose value differs from that of
//         `storedPath` (as keyText compares them; NULL differs from any
//         value). A key property `sent` omits is no change.
void requireKeysUnchanged(const ClassView& cls, const CIMInstance& sent,
                          const CIMObjectPath& storedPath, const String& nsKey);

// Returns what a modify stores. Without `propertyList`: `sent`, followed by
// any key property of `stored` that `sent` omits. With one: `stored` with
// each listed non-key property set from `sent` (in place, or appended when
// new) or removed when `sent` lacks it; names `cls` does not declare are
// ignored.
CIMInstance modifiedInstance(const ClassView& cls, const CIMInstance& stored,
                             const CIMInstance& sent, const StringArray* propertyList);

// Returns `instance` with only the properties named in `propertyList`
// (ignoring case), in its own order; all of them without a list.
CIMInstance selectProperties(const CIMInstance& instance, const StringArray* propertyList);

}  // namespace embedded
}  // namespace cim

#endif
