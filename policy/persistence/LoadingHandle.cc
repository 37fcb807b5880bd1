/*
 * Answers reads from instances a load has already fetched and passes the rest to the wrapped
 * handle. remember files instances by namespace and bucketKey, while answerTraversals stores
 * associations and indexes them by each reference they hold. Lookups first narrow by that text and
 * then confirm with CIMObjectPath::equals. Once answerTraversals has been called, traversals no
 * longer reach the wrapped handle, so the instances at the far ends have to be remembered before
 * Associators is asked for them.
 */
#include "persistence/LoadingHandle.h"

#include <algorithm>

#include <vela/cim/CIMValue.h>
#include <vela/cim/Exception.h>

namespace loading {

namespace {

// A text that two paths CIMObjectPath::equals calls equal always share: the
// class in lower case and the string keys (names in lower case) sorted.
// Other keys are left out, so paths that share it may still differ; a match
// is confirmed with equals.
std::string bucketKey(const cim::CIMObjectPath& path) {
  std::vector<std::string> keys;
  for (const cim::CIMProperty& key : path.getKeys()) {
    const cim::CIMValue& v = key.getValue();
    if (v.isNull() || v.isArray() || v.getType() != cim::CIMDataType::STRING) continue;
    std::string entry = key.getName().toString().toLowerCase().toStdString();
    entry += '\0';
    entry += v.toString().toStdString();
    // The length prefix keeps entries apart even when a value contains '|' or ':'. A key Name
    // whose text is a becomes "name", a zero byte and "a", six bytes in all, filed with the prefix
    // "6:".
    keys.push_back(std::to_string(entry.size()) + ":" + entry);
  }
  // Sorting makes the text independent of the order in which a path lists its keys.
  std::sort(keys.begin(), keys.end());
  std::string text = path.getClassName().toLowerCase().toStdString();
  for (const std::string& k : keys) text += "|" + k;
  return text;
}

// The namespace a path addresses, for lookups: its own or the client's, in
// lower case without '/' at its ends.
std::string namespaceText(const cim::CIMObjectPath& path, const cim::String& clientNameSpace) {
  // For example "/Root/CIMV2/" becomes "root/cimv2", so spellings that differ in case or outer
  // slashes find the same entry.
  std::string ns = (path.getNameSpace().empty() ? clientNameSpace : path.getNameSpace())
                       .toLowerCase()
                       .toStdString();
  const std::size_t begin = ns.find_first_not_of('/');
  // A namespace that is empty or consists only of slashes gives the empty text.
  if (begin == std::string::npos) return std::string();
  return ns.substr(begin, ns.find_last_not_of('/') - begin + 1);
}

bool isReference(const cim::CIMValue& v) {
  return !v.isNull() && !v.isArray() && v.getType() == cim::CIMDataType::REFERENCE;
}

}  // namespace

LoadingHandle::LoadingHandle(cim::CIMClientHandle& inner, const cim::String& clientNameSpace)
    : ForwardingHandle(inner), m_clientNameSpace(clientNameSpace) {}

void LoadingHandle::remember(cim::CIMInstance instance, const cim::CIMName& asClass) {
  const cim::CIMObjectPath& path = instance.getPath();
  if (path.isNull()) return;
  // The key and the class are taken before the last line moves the instance away; `path` refers to
  // that instance and must not be used after the move.
  std::string key = namespaceText(path, m_clientNameSpace) + '\n' + bucketKey(path);
  const cim::CIMName as = asClass.empty() ? instance.getClassCIMName() : asClass;
  // A later instance with the same key replaces the earlier one. If two paths differ only in a
  // non-string key, the last one stays, and getInstance of the other fails the equals check and
  // goes to the inner handle.
  m_instances[std::move(key)] = Held{as, std::move(instance)};
}

const LoadingHandle::Held* LoadingHandle::heldEntry(const cim::CIMObjectPath& path) const {
  if (path.isNull()) return nullptr;
  auto at = m_instances.find(namespaceText(path, m_clientNameSpace) + '\n' + bucketKey(path));
  // Sharing a bucket key does not prove equality, so the stored path is compared in full before
  // the entry is used.
  if (at == m_instances.end() || !at->second.instance.getPath().equals(path)) return nullptr;
  return &at->second;
}

const cim::CIMInstance* LoadingHandle::held(const cim::CIMObjectPath& path) const {
  const Held* entry = heldEntry(path);
  return entry ? &entry->instance : nullptr;
}

// May be called once per association class; each call appends to what is held. Growth can move the
// elements of m_associations, so pointers obtained from referencing do not survive another call.
void LoadingHandle::answerTraversals(const cim::CIMName& assocClass,
                                     std::vector<cim::CIMInstance> associations) {
  // Set even when `associations` is empty: a namespace without associations is then answered with
  // no results instead of a request.
  m_answersTraversals = true;
  m_associations.reserve(m_associations.size() + associations.size());
  for (cim::CIMInstance& moved : associations) {
    // The index stores positions rather than pointers, because positions stay valid when the
    // vector grows.
    const std::size_t i = m_associations.size();
    m_associations.push_back(Held{assocClass, std::move(moved)});
    for (const cim::CIMProperty& p : m_associations.back().instance.getProperties()) {
      if (!isReference(p.getValue())) continue;
      // Unlike the keys of m_instances, this one has no namespace part; equals in referencing
      // decides whether the paths really match.
      m_referrers.emplace(bucketKey(p.getValue().toCIMObjectPath()),
                          std::make_pair(i, p.getName().toString()));
    }
  }
}

// Narrows by bucket, then by class and role, and confirms the reference with equals last. An empty
// class or role filters nothing.
std::vector<const cim::CIMInstance*> LoadingHandle::referencing(const cim::CIMObjectPath& path,
                                                                const cim::CIMName& assocClass,
                                                                const cim::String& role) const {
  std::vector<std::size_t> found;
  const auto range = m_referrers.equal_range(bucketKey(path));
  for (auto it = range.first; it != range.second; ++it) {
    const Held& entry = m_associations[it->second.first];
    const cim::CIMInstance& association = entry.instance;
    // Compares with the class the association was enumerated as, not with the instance's own
    // class, so a subclass instance is found under the name it was asked for.
    if (!assocClass.empty() && !(entry.asClass == assocClass)) continue;
    if (!role.empty() && !it->second.second.equalsIgnoreCase(role)) continue;
    const cim::CIMProperty* held = association.getProperty(cim::CIMName(it->second.second));
    if (!held || !path.equals(held->getValue().toCIMObjectPath())) continue;
    found.push_back(it->second.first);
  }
  // A multimap's order within a bucket says nothing about insertion, so sorting the positions
  // restores it. An association that names the object in two references appears twice: 4, 1, 4
  // becomes 1, 4.
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  std::vector<const cim::CIMInstance*> result;
  for (std::size_t i : found) result.push_back(&m_associations[i].instance);
  return result;
}

cim::CIMInstance LoadingHandle::getInstance(const cim::String& ns, const cim::CIMObjectPath& path,
                                            cim::ELocalOnlyFlag localOnly,
                                            cim::EIncludeQualifiersFlag includeQualifiers,
                                            cim::EIncludeClassOriginFlag includeClassOrigin,
                                            const cim::StringArray* propertyList) {
  // A request with a property list always goes to the inner handle, since a held instance is
  // returned whole and not cut down to the list.
  const cim::CIMInstance* found = propertyList ? nullptr : held(path);
  if (!found) {
    return inner().getInstance(ns, path, localOnly, includeQualifiers, includeClassOrigin,
                               propertyList);
  }
  // Works on a copy, so that setting the requested path below leaves the held entry as it was.
  cim::CIMInstance copy = *found;
  cim::CIMObjectPath remembered = path;
  if (remembered.getNameSpace().empty()) remembered.setNameSpace(ns);
  copy.setPath(remembered);
  return copy;
}

void LoadingHandle::associators(const cim::String& ns, const cim::CIMObjectPath& path,
                                cim::CIMInstanceResultHandlerIFC& result,
                                const cim::CIMName& assocClass, const cim::CIMName& resultClass,
                                const cim::String& role, const cim::String& resultRole,
                                cim::EIncludeQualifiersFlag includeQualifiers,
                                cim::EIncludeClassOriginFlag includeClassOrigin,
                                const cim::StringArray* propertyList) {
  // Until associations are held, the request is forwarded with its arguments unchanged.
  if (!m_answersTraversals) {
    inner().associators(ns, path, result, assocClass, resultClass, role, resultRole,
                        includeQualifiers, includeClassOrigin, propertyList);
    return;
  }
  // Held instances already passed to the handler. Comparing pointers is enough because each far
  // end is one entry of m_instances, so an instance reached through two associations is delivered
  // once.
  std::vector<const cim::CIMInstance*> delivered;
  for (const cim::CIMInstance* association : referencing(path, assocClass, role)) {
    for (const cim::CIMProperty& p : association->getProperties()) {
      if (!isReference(p.getValue())) continue;
      if (!resultRole.empty() && !p.getName().toString().equalsIgnoreCase(resultRole)) continue;
      // With a role given, the reference of that name is the near end and is not followed.
      if (!role.empty() && p.getName().toString().equalsIgnoreCase(role)) continue;
      // A far end that was not remembered is skipped without a request. The class filter uses the
      // class it was remembered as.
      const Held* entry = heldEntry(p.getValue().toCIMObjectPath());
      if (!entry || (!resultClass.empty() && !(entry->asClass == resultClass))) continue;
      const cim::CIMInstance* far = &entry->instance;
      if (std::find(delivered.begin(), delivered.end(), far) != delivered.end()) continue;
      delivered.push_back(far);
      result.handle(*far);
    }
  }
}

void LoadingHandle::references(const cim::String& ns, const cim::CIMObjectPath& path,
                               cim::CIMInstanceResultHandlerIFC& result,
                               const cim::CIMName& resultClass, const cim::String& role,
                               cim::EIncludeQualifiersFlag includeQualifiers,
                               cim::EIncludeClassOriginFlag includeClassOrigin,
                               const cim::StringArray* propertyList) {
  if (!m_answersTraversals) {
    inner().references(ns, path, result, resultClass, role, includeQualifiers, includeClassOrigin,
                       propertyList);
    return;
  }
  // Associations are delivered as held: the property list and the qualifier and class origin flags
  // have no effect here.
  for (const cim::CIMInstance* association : referencing(path, resultClass, role)) {
    result.handle(*association);
  }
}

}  // namespace loading
