#ifndef VELA_CIM_EMBEDDED_CLASSCATALOG_H
#define VELA_CIM_EMBEDDED_CLASSCATALOG_H

#include <map>
#include <vector>

#include "vela/cim/CIMClass.h"

namespace cim {
namespace embedded {

// A class as its instances see it: its own declaration merged with those of
// its superclasses.
struct ClassView {
  // The declaration of the class itself.
  CIMClass declaration;
  // Every property, the root class's first; a property redeclared by a
  // subclass keeps the place of the inherited one and takes the subclass's
  // declaration.
  std::vector<CIMPropertyDecl> properties;

  const String& name() const { return declaration.getName().toString(); }
  // The property `name` (ignoring case) or null.
  const CIMPropertyDecl* property(const CIMName& name) const;
  // The key properties, in the order of `properties`.
  std::vector<const CIMPropertyDecl*> keys() const;
};

// The class declarations of every namespace, addressed by namespace key
// (KeyText.h). A value: copying it gives an independent catalog.
// Not synchronised.
class ClassCatalog {
 public:
  // The declaration of `name` (ignoring case) in `nsKey`, or null.
  const CIMClass* find(const String& nsKey, const CIMName& name) const;
  // The same for the class key `key` (classKey of the name).
  const CIMClass* findByKey(const String& nsKey, const String& key) const;
  // Returns: whether `name` is declared in `nsKey`; fills `view` if so.
  bool view(const String& nsKey, const CIMName& name, ClassView& view) const;
  // The declarations of `nsKey`, in declaration order.
  CIMClassArray classes(const String& nsKey) const;
  // The declared names of the class `name` and of every class derived from
  // it, directly or not, in declaration order. Requires: `name` is declared.
  std::vector<String> withSubclasses(const String& nsKey, const CIMName& name) const;

  // Adds `cls` at the end of `nsKey`'s declarations, or replaces the
  // declaration of the same name in place. No checks: the handle checks
  // declarations before they reach the catalog, and a repository restores
  // its own.
  void put(const String& nsKey, const CIMClass& cls);

 private:
  // One namespace's declarations; `index` maps class keys to positions.
  struct Namespace {
    CIMClassArray classes;
    std::map<String, std::size_t> index;
  };

  std::map<String, Namespace> m_namespaces;
};

}  // namespace embedded
}  // namespace cim

#endif
