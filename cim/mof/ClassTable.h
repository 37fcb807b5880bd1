#ifndef VELA_CIM_MOF_CLASS_TABLE_H
#define VELA_CIM_MOF_CLASS_TABLE_H

#include <deque>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "vela/cim/CIMClass.h"

namespace cim {
namespace mof {

// Returns `name` with ASCII letters lowered: the key under which names that
// compare equal ignoring case are looked up.
std::string foldName(const CIMName& name);

// One class the compiler can see, with its own properties indexed by name.
struct ClassEntry {
  const CIMClass* decl = nullptr;
  std::unordered_map<std::string, const CIMPropertyDecl*> properties;  // own ones only

  // Filled on first use by ClassTable; dropped when a class in the lineage is
  // replaced by a declaration of the text.
  mutable bool resolved = false;
  mutable std::vector<const ClassEntry*> lineage;
  mutable std::vector<const CIMPropertyDecl*> keys;
  // Entries whose lineage holds this one.
  mutable std::vector<const ClassEntry*> dependents;
};

// The classes a compilation sees: the caller's known classes, then those the
// text declares, which take the place of a known class of the same name (so
// loading a schema again is harmless). Lookups are by name ignoring case and
// cost no more than the superclass chain, which kMaxClassDepth bounds, so no
// input makes the compiler quadratic. Not synchronised; one per compilation.
class ClassTable {
 public:
  // Requires: `known` outlives the table.
  explicit ClassTable(const CIMClassArray& known);
  ClassTable(const ClassTable&) = delete;
  ClassTable& operator=(const ClassTable&) = delete;

  // The class `name`, or null when neither the text nor `known` declares it.
  const ClassEntry* find(const CIMName& name) const;
  // True when the text itself already declared `name`.
  bool declaredByText(const CIMName& name) const;

  // Adds `cls`, which the text declares on `line`.
  // Requires: not declaredByText(cls.getName()), and every property name of
  // `cls` distinct.
  // Throws: CompileError when its superclass chain is circular or longer than
  // kMaxClassDepth.
  const ClassEntry& declare(CIMClass cls, unsigned line);

  // `entry` and its superclasses, the class itself first.
  // Throws: CompileError on `line` when a superclass is not declared or the
  // chain is circular or longer than kMaxClassDepth.
  const std::vector<const ClassEntry*>& lineage(const ClassEntry& entry, unsigned line) const;
  // The declaration of `name` in `entry` or the nearest superclass declaring
  // it, or null. Throws: as lineage().
  const CIMPropertyDecl* findProperty(const ClassEntry& entry, const CIMName& name,
                                      unsigned line) const;
  // The key properties of `entry`, inherited ones included, base class first;
  // where a subclass declares a property again its declaration counts.
  // Throws: as lineage().
  const std::vector<const CIMPropertyDecl*>& keys(const ClassEntry& entry, unsigned line) const;
  // True when `entry` is the class `ancestor` or a subclass of it.
  // Throws: as lineage().
  bool derivesFrom(const ClassEntry& entry, const CIMName& ancestor, unsigned line) const;

  // The classes the text declared, in declaration order.
  const std::deque<CIMClass>& declared() const { return m_declared; }

 private:
  void resolve(const ClassEntry& entry, unsigned line) const;
  ClassEntry& addEntry(const CIMClass& cls);

  std::deque<CIMClass> m_declared;   // stable addresses for the entries
  std::deque<ClassEntry> m_entries;  // stable addresses for m_byName
  std::unordered_map<std::string, const ClassEntry*> m_byName;
  std::unordered_set<std::string> m_declaredByText;
};

}  // namespace mof
}  // namespace cim

#endif
