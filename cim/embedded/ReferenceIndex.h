#ifndef VELA_CIM_EMBEDDED_REFERENCEINDEX_H
#define VELA_CIM_EMBEDDED_REFERENCEINDEX_H

// What the repository indexes so that the association operations cost the
// size of their result: for every reference an instance holds, the text of
// its target. Two references give the same text exactly when they address
// the same instance: same class (ignoring case), same namespace (its key;
// the referring instance's own when the reference has none) and the same
// keys as keyText compares them. The host is ignored.

#include <string>
#include <vector>

#include "vela/cim/CIMInstance.h"
#include "vela/cim/CIMObjectPath.h"
#include "vela/cim/String.h"

namespace cim {
namespace embedded {

// The target text of `ref`, held by an instance of namespace `nsKey`. Binary
// (it may hold NUL bytes) and stored: changing it makes existing sqlite:
// repositories answer wrongly.
std::string referenceTarget(const CIMObjectPath& ref, const String& nsKey);

// One reference an instance holds: the property and its target text.
struct HeldReference {
  String role;
  std::string target;
};

// The non-NULL single-valued reference properties of `instance` (stored in
// namespace `nsKey`), in property order.
std::vector<HeldReference> heldReferences(const CIMInstance& instance, const String& nsKey);

}  // namespace embedded
}  // namespace cim

#endif
