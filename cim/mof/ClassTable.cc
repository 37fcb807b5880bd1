/*
 * Keeps the classes one compilation can see and answers name, property, key and ancestry questions
 * about them. The constructor indexes the caller's classes, and declare() adds or replaces entries
 * as the text is read. Questions about a superclass chain go through resolve(), which walks the
 * chain by name and stores the lineage and keys in the entry for later calls. The dependents lists
 * tell declare() which stored results to drop when a class is replaced.
 */
#include "ClassTable.h"

#include "CompileError.h"
#include "Limits.h"
#include "types/Text.h"

namespace cim {
namespace mof {

std::string foldName(const CIMName& name) {
  return text::lowerAscii(name.toString().toStdString());
}

ClassTable::ClassTable(const CIMClassArray& known) {
  // When `known` holds a name twice the later class wins; the earlier entry stays in m_entries but
  // is no longer found by name.
  for (const CIMClass& cls : known) m_byName[foldName(cls.getName())] = &addEntry(cls);
}

// The entry keeps pointers into `cls`, so `cls` must stay at its address for the table's lifetime.
// That is why declare() moves its class into m_declared before calling this.
ClassEntry& ClassTable::addEntry(const CIMClass& cls) {
  ClassEntry& entry = m_entries.emplace_back();
  entry.decl = &cls;
  for (const CIMPropertyDecl& p : cls.getProperties()) entry.properties[foldName(p.getName())] = &p;
  return entry;
}

const ClassEntry* ClassTable::find(const CIMName& name) const {
  auto it = m_byName.find(foldName(name));
  return it == m_byName.end() ? nullptr : it->second;
}

bool ClassTable::declaredByText(const CIMName& name) const {
  return m_declaredByText.count(foldName(name)) != 0;
}

const ClassEntry& ClassTable::declare(CIMClass cls, unsigned line) {
  std::string key = foldName(cls.getName());
  auto replaced = m_byName.find(key);
  if (replaced != m_byName.end()) {
    // The name now stands for another class: chains worked out through the
    // old one are worked out again when next needed. Each known class is
    // replaced at most once, so this stays linear.
    for (const ClassEntry* d : replaced->second->dependents) {
      d->resolved = false;
      d->lineage.clear();
      d->keys.clear();
    }
    replaced->second->dependents.clear();
  }

  const CIMClass& stored = m_declared.emplace_back(std::move(cls));
  ClassEntry& entry = addEntry(stored);
  // The name must point to the new entry before resolve() runs: a class that names itself as
  // superclass then finds itself and is reported as circular, instead of finding the class it
  // replaced.
  m_byName[key] = &entry;
  m_declaredByText.insert(key);
  resolve(entry, line);
  return entry;
}

void ClassTable::resolve(const ClassEntry& entry, unsigned line) const {
  if (entry.resolved) return;
  std::vector<const ClassEntry*> chain{&entry};
  // There is no separate test for cycles. A chain A, B, A, ... grows until it holds kMaxClassDepth
  // entries and then throws, while a chain of exactly that many classes passes.
  while (!chain.back()->decl->getSuperClass().empty()) {
    const CIMClass& current = *chain.back()->decl;
    const ClassEntry* super = find(current.getSuperClass());
    if (super == nullptr) {
      throw CompileError(
          line, "superclass " + quoteForMessage(current.getSuperClass().toString().toStdString()) +
                    " of class " + quoteForMessage(current.getName().toString().toStdString()) +
                    " is not declared");
    }
    if (chain.size() == kMaxClassDepth) {
      throw CompileError(line, "the superclass chain of class " +
                                   quoteForMessage(entry.decl->getName().toString().toStdString()) +
                                   " is circular or longer than " + std::to_string(kMaxClassDepth) +
                                   " classes");
    }
    chain.push_back(super);
  }

  // Base class first; a redeclared property keeps the place of the first
  // declaration and takes the most derived declaration's qualifiers.
  std::vector<const CIMPropertyDecl*> merged;
  // If a base declares Id and Name and a subclass declares Id again, the result is the subclass's
  // Id, then the base's Name. Id is then a key only if the subclass's declaration says so.
  std::unordered_map<std::string, std::size_t> position;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    for (const CIMPropertyDecl& p : (*it)->decl->getProperties()) {
      auto [slot, inserted] = position.emplace(foldName(p.getName()), merged.size());
      if (inserted) {
        merged.push_back(&p);
      } else {
        merged[slot->second] = &p;
      }
    }
  }
  entry.keys.clear();
  for (const CIMPropertyDecl* p : merged) {
    if (p->isKey()) entry.keys.push_back(p);
  }
  // The chain includes `entry` itself, so replacing this very class resets it too. This must come
  // before the move below, which empties `chain`.
  for (const ClassEntry* e : chain) e->dependents.push_back(&entry);
  entry.lineage = std::move(chain);
  entry.resolved = true;
}

const std::vector<const ClassEntry*>& ClassTable::lineage(const ClassEntry& entry,
                                                          unsigned line) const {
  resolve(entry, line);
  return entry.lineage;
}

const CIMPropertyDecl* ClassTable::findProperty(const ClassEntry& entry, const CIMName& name,
                                                unsigned line) const {
  std::string key = foldName(name);
  // The lineage starts at the class itself, so the first hit is the most derived declaration.
  for (const ClassEntry* e : lineage(entry, line)) {
    auto it = e->properties.find(key);
    if (it != e->properties.end()) return it->second;
  }
  return nullptr;
}

const std::vector<const CIMPropertyDecl*>& ClassTable::keys(const ClassEntry& entry,
                                                            unsigned line) const {
  resolve(entry, line);
  return entry.keys;
}

bool ClassTable::derivesFrom(const ClassEntry& entry, const CIMName& ancestor,
                             unsigned line) const {
  for (const ClassEntry* e : lineage(entry, line)) {
    if (e->decl->getName() == ancestor) return true;
  }
  return false;
}

}  // namespace mof
}  // namespace cim
