// The association operations of the embedded repository: the instances that
// refer to an object come from the repository's index of references, so a
// traversal reads its own result and nothing else.

#include <set>
#include <utility>

#include "InstanceRules.h"
#include "KeyText.h"
#include "ReferenceIndex.h"
#include "Repository.h"
#include "vela/cim/EmbeddedHandle.h"

namespace cim {

using embedded::classKey;
using embedded::keyText;
using embedded::namespaceKey;
using embedded::RepositoryTransaction;
using embedded::StoredInstance;

namespace {

// The class keys a filter admits: `name` and its subclasses; empty for no
// filter (an empty name).
// Throws: CIMException `code` when `name` is not declared.
std::set<String> admitted(const embedded::ClassCatalog& catalog, const String& nsKey,
                          const String& ns, const CIMName& name, int code, const char* what) {
  std::set<String> keys;
  if (name.empty()) return keys;
  // An undeclared name has to throw here: withSubclasses would return nothing for it, and the
  // empty set would then admit every class.
  if (!catalog.find(nsKey, name)) {
    throw CIMException(
        code, String(what) + " " + name.toString() + " is not declared in namespace " + ns);
  }
  // The catalog returns names as declared; classKey brings them to the form that admits compares.
  for (const String& declared : catalog.withSubclasses(nsKey, name))
    keys.insert(classKey(declared));
  return keys;
}

bool admits(const std::set<String>& filter, const String& key) {
  return filter.empty() || filter.count(key) != 0;
}

// True when the class `classKey` or one of its superclasses is declared an
// association: only association instances are traversed, whatever else
// holds a reference.
bool isAssociation(const embedded::ClassCatalog& catalog, const String& nsKey,
                   const String& classKey) {
  // Declarations never make a class its own ancestor; the bound only keeps
  // the walk finite whatever the catalog holds.
  const CIMClass* cls = catalog.find(nsKey, CIMName(classKey));
  for (int steps = 0; cls && steps < 1000; ++steps) {
    if (cls->isAssociation()) return true;
    if (cls->getSuperClass().empty()) return false;
    cls = catalog.find(nsKey, cls->getSuperClass());
  }
  // Reached when a superclass is not in the catalog or the bound is used up; both count as no
  // association.
  return false;
}

bool listed(const std::vector<String>& roles, const String& name) {
  for (const String& role : roles) {
    if (role.equalsIgnoreCase(name)) return true;
  }
  return false;
}

// Hands each found instance, with its path, to `result`.
void deliver(std::vector<StoredInstance> found, const StringArray* propertyList,
             CIMInstanceResultHandlerIFC& result) {
  for (StoredInstance& s : found) {
    // With a property list the instance is built by selectProperties, otherwise it is moved out of
    // `found`, which is this function's own copy. The path is a separate member, so it is still
    // whole for setPath.
    CIMInstance instance =
        propertyList ? embedded::selectProperties(s.instance, propertyList) : std::move(s.instance);
    instance.setPath(std::move(s.path));
    result.handle(instance);
  }
}

}  // namespace

// Does the work of all four association operations: with toFarEnds it collects the instances at
// the other ends of the associations, without it the association instances themselves. In the
// second case resultClass filters the associations, and assocClass and resultRole have no effect.
// The result is a complete vector, so the callers run their handlers after the lock is released,
// and a handler may call this handle again.
std::vector<StoredInstance> EmbeddedHandle::traverse(bool toFarEnds, const String& ns,
                                                     const CIMObjectPath& path,
                                                     const CIMName& assocClass,
                                                     const CIMName& resultClass, const String& role,
                                                     const String& resultRole) {
  const char* operation = toFarEnds ? "Associators" : "References";
  if (path.isNull() || path.getClassCIMName().empty()) {
    throw CIMException(CIM_ERR_INVALID_PARAMETER,
                       String(operation) + ": the object path names no instance");
  }
  if (path.getKeys().empty()) {
    throw CIMException(CIM_ERR_NOT_SUPPORTED,
                       String(operation) + " of the class " + path.getClassName() +
                           ": this repository traverses associations of instances only");
  }
  std::vector<StoredInstance> found;
  // Declared before the transaction and so destroyed after it: the transaction is over before
  // another thread can take the mutex, also when an exception leaves this function.
  std::lock_guard<std::mutex> lock(m_mutex);
  RepositoryTransaction tx(*m_repository, RepositoryTransaction::READ);
  // A namespace in the path wins over the argument: with ns "root/a" and a path in "root/b",
  // classes and referrers are looked up in "root/b".
  const String where = path.getNameSpace().empty() ? ns : path.getNameSpace();
  const String nsKey = namespaceKey(where);
  const embedded::ClassCatalog& catalog = m_repository->catalog();
  if (!catalog.find(nsKey, path.getClassCIMName())) {
    throw CIMException(CIM_ERR_INVALID_PARAMETER, String("Class ") + path.getClassName() +
                                                      " is not declared in namespace " + where);
  }
  // The class that filters the association instances is assocClass for Associators but resultClass
  // for References.
  const std::set<String> associations =
      admitted(catalog, nsKey, where, toFarEnds ? assocClass : resultClass,
               CIM_ERR_INVALID_PARAMETER, "The association class");
  // An undeclared result class has its own error code here. References leaves the set empty and
  // never consults it, as its loop turns continue before the far ends.
  const std::set<String> farClasses =
      toFarEnds
          ? admitted(catalog, nsKey, where, resultClass, CIM_ERR_INVALID_CLASS, "The result class")
          : std::set<String>();
  const std::string target = embedded::referenceTarget(path, nsKey);
  // Far ends already met, so an object reached through several associations is delivered once.
  std::set<std::string> farSeen;
  for (embedded::Referrer& referrer : m_repository->referrers(nsKey, target)) {
    if (!admits(associations, referrer.classKey)) continue;
    // Needed even after the filter above, since an empty filter admits classes that hold a
    // reference without being associations.
    if (!isAssociation(catalog, nsKey, referrer.classKey)) continue;
    // The properties through which this referrer points at the target, cut down to `role` when one
    // is given. When none is left, the target does not play that role here.
    std::vector<String> nearRoles;
    for (const String& r : referrer.roles) {
      if (role.empty() || r.equalsIgnoreCase(role)) nearRoles.push_back(r);
    }
    if (nearRoles.empty()) continue;
    if (!toFarEnds) {
      referrer.stored.path.setNameSpace(where);
      found.push_back(std::move(referrer.stored));
      continue;
    }
    for (const CIMProperty& p : referrer.stored.instance.getProperties()) {
      const CIMValue& v = p.getValue();
      // Only a single, non-null reference can name a far end.
      if (v.isNull() || v.isArray() || v.getType() != CIMDataType::REFERENCE) continue;
      const String name = p.getName().toString();
      // If two references, say Antecedent and Dependent, both point at the target, both are near
      // roles when `role` is empty, and no far end results. With role "Antecedent" only that one
      // is skipped, and Dependent leads back to the target itself as a far end.
      if (listed(nearRoles, name)) continue;
      if (!resultRole.empty() && !name.equalsIgnoreCase(resultRole)) continue;
      const CIMObjectPath far = v.toCIMObjectPath();
      if (!admits(farClasses, classKey(far.getClassCIMName()))) continue;
      // Comes after the role and class checks, so a reference refused for its role does not block
      // the same object when a later association holds it under the right one. It comes before the
      // lookup, so a far end that is gone is looked up only once.
      if (!farSeen.insert(embedded::referenceTarget(far, nsKey)).second) continue;
      // A reference without a namespace is taken to lie in that of the object asked about.
      const String farNs = far.getNameSpace().empty() ? where : far.getNameSpace();
      const String farNsKey = namespaceKey(farNs);
      StoredInstance end;
      // A far end that is gone is left out, as a missing object is no error.
      if (m_repository->find(farNsKey, classKey(far.getClassCIMName()), keyText(far, farNsKey),
                             end)) {
        end.path.setNameSpace(farNs);
        found.push_back(std::move(end));
      }
    }
  }
  tx.commit();
  return found;
}

// The qualifier and class origin flags are unnamed and have no effect on the instances delivered.
void EmbeddedHandle::associators(const String& ns, const CIMObjectPath& path,
                                 CIMInstanceResultHandlerIFC& result, const CIMName& assocClass,
                                 const CIMName& resultClass, const String& role,
                                 const String& resultRole, EIncludeQualifiersFlag,
                                 EIncludeClassOriginFlag, const StringArray* propertyList) {
  deliver(traverse(true, ns, path, assocClass, resultClass, role, resultRole), propertyList,
          result);
}

// traverse still loads each far instance, which is how paths to objects that are gone are left
// out.
void EmbeddedHandle::associatorNames(const String& ns, const CIMObjectPath& path,
                                     CIMObjectPathResultHandlerIFC& result,
                                     const CIMName& assocClass, const CIMName& resultClass,
                                     const String& role, const String& resultRole) {
  for (const StoredInstance& s :
       traverse(true, ns, path, assocClass, resultClass, role, resultRole)) {
    result.handle(s.path);
  }
}

// The empty class and role stand for filters that References does not have; resultClass limits the
// associations themselves.
void EmbeddedHandle::references(const String& ns, const CIMObjectPath& path,
                                CIMInstanceResultHandlerIFC& result, const CIMName& resultClass,
                                const String& role, EIncludeQualifiersFlag, EIncludeClassOriginFlag,
                                const StringArray* propertyList) {
  deliver(traverse(false, ns, path, CIMName(), resultClass, role, String()), propertyList, result);
}

void EmbeddedHandle::referenceNames(const String& ns, const CIMObjectPath& path,
                                    CIMObjectPathResultHandlerIFC& result,
                                    const CIMName& resultClass, const String& role) {
  // The vector returned by traverse lives until the loop ends, so the paths stay valid while the
  // handler runs.
  for (const StoredInstance& s :
       traverse(false, ns, path, CIMName(), resultClass, role, String())) {
    result.handle(s.path);
  }
}

}  // namespace cim
