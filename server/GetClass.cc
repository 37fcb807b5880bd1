/*
 * Finds a class by linear scan, and climbs superclass names by repeating that scan; results point
 * into the caller's array.
 */
#include "GetClass.h"

namespace vela {
namespace server {

const cim::CIMClass* findClass(const cim::CIMClassArray& classes, const cim::CIMName& name) {
  for (const cim::CIMClass& c : classes) {
    if (c.getName() == name) return &c;
  }
  return nullptr;
}

std::vector<const cim::CIMClass*> lineage(const cim::CIMClassArray& classes,
                                          const cim::CIMClass& leaf) {
  std::vector<const cim::CIMClass*> chain{&leaf};
  // The size bound ends even a loop: two classes naming each other stop at three entries.
  while (!chain.front()->getSuperClass().empty() && chain.size() <= classes.size()) {
    const cim::CIMClass* parent = findClass(classes, chain.front()->getSuperClass());
    if (parent == nullptr) break;
    // Front insertion keeps the topmost class where the loop reads next.
    chain.insert(chain.begin(), parent);
  }
  return chain;
}

}  // namespace server
}  // namespace vela
