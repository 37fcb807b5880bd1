/*
 * Keeps each namespace's declarations in a vector, which gives the declaration order, beside a map
 * from class key to position, which serves lookups. put maintains both and nothing removes a
 * class, so positions stay valid. view and withSubclasses follow superclass names upwards through
 * find. The pointers that find and findByKey return lead into the vector, so a later put that adds
 * a class to that namespace can leave them dangling.
 */
#include "ClassCatalog.h"

#include "KeyText.h"

namespace cim {
namespace embedded {

const CIMPropertyDecl* ClassView::property(const CIMName& name) const {
  for (const CIMPropertyDecl& p : properties) {
    if (p.getName() == name) return &p;
  }
  return nullptr;
}

std::vector<const CIMPropertyDecl*> ClassView::keys() const {
  std::vector<const CIMPropertyDecl*> result;
  for (const CIMPropertyDecl& p : properties) {
    if (p.isKey()) result.push_back(&p);
  }
  return result;
}

const CIMClass* ClassCatalog::find(const String& nsKey, const CIMName& name) const {
  return findByKey(nsKey, classKey(name));
}

const CIMClass* ClassCatalog::findByKey(const String& nsKey, const String& key) const {
  auto ns = m_namespaces.find(nsKey);
  if (ns == m_namespaces.end()) return nullptr;
  auto at = ns->second.index.find(key);
  return at == ns->second.index.end() ? nullptr : &ns->second.classes[at->second];
}

bool ClassCatalog::view(const String& nsKey, const CIMName& name, ClassView& view) const {
  const CIMClass* cls = find(nsKey, name);
  if (!cls) return false;
  // The class first, then its ancestors; the limit guards against a cycle of
  // declarations restored from a damaged file.
  std::vector<const CIMClass*> chain;
  // A chain without a cycle holds at most this many classes, so the limit never cuts a sound one
  // short. at() finds the namespace because the class was just found in it.
  const std::size_t limit = m_namespaces.at(nsKey).classes.size();
  for (const CIMClass* c = cls; c && chain.size() <= limit;) {
    chain.push_back(c);
    // A superclass that is not declared ends the chain, and the view then holds only what was
    // found up to there.
    c = c->getSuperClass().empty() ? nullptr : find(nsKey, c->getSuperClass());
  }
  view.declaration = *cls;
  view.properties.clear();
  // Goes from the root down, so that the most derived declaration is written last. With a root
  // declaring A and B and a subclass declaring A and C, the result is the subclass's A, then B and
  // C.
  for (auto c = chain.rbegin(); c != chain.rend(); ++c) {
    for (const CIMPropertyDecl& p : (*c)->getProperties()) {
      bool redeclared = false;
      for (CIMPropertyDecl& inherited : view.properties) {
        if (inherited.getName() == p.getName()) {
          inherited = p;
          redeclared = true;
          break;
        }
      }
      if (!redeclared) view.properties.push_back(p);
    }
  }
  return true;
}

CIMClassArray ClassCatalog::classes(const String& nsKey) const {
  auto ns = m_namespaces.find(nsKey);
  return ns == m_namespaces.end() ? CIMClassArray() : ns->second.classes;
}

std::vector<String> ClassCatalog::withSubclasses(const String& nsKey, const CIMName& name) const {
  std::vector<String> result;
  auto ns = m_namespaces.find(nsKey);
  if (ns == m_namespaces.end()) return result;
  const std::size_t limit = ns->second.classes.size();
  for (const CIMClass& cls : ns->second.classes) {
    // Walk up from `cls`; the step limit guards against a cycle of
    // declarations restored from a damaged file.
    std::size_t steps = 0;
    // Starts at the class itself, so `name` is part of its own result.
    for (const CIMClass* c = &cls; c && steps <= limit; ++steps) {
      if (c->getName() == name) {
        result.push_back(cls.getName().toString());
        break;
      }
      c = c->getSuperClass().empty() ? nullptr : find(nsKey, c->getSuperClass());
    }
  }
  return result;
}

void ClassCatalog::put(const String& nsKey, const CIMClass& cls) {
  Namespace& ns = m_namespaces[nsKey];
  const String key = classKey(cls.getName());
  auto at = ns.index.find(key);
  if (at != ns.index.end()) {
    // The position is unchanged, so the index needs no update.
    ns.classes[at->second] = cls;
  } else {
    // The size before push_back is the position the new class will take, so the index entry has to
    // be made first.
    ns.index.emplace(key, ns.classes.size());
    ns.classes.push_back(cls);
  }
}

}  // namespace embedded
}  // namespace cim
