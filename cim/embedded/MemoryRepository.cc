#include "MemoryRepository.h"

#include <algorithm>

namespace cim {
namespace embedded {

void MemoryRepository::beginTransaction() {
  m_inTransaction = true;
  m_undo.clear();
  m_operationStart = 0;
  m_orderAtBegin = m_nextOrder;
}

void MemoryRepository::commitTransaction() {
  m_inTransaction = false;
  m_undo.clear();
  m_operationStart = 0;
}

void MemoryRepository::rollbackTransaction() noexcept {
  undoBackTo(0);
  m_nextOrder = m_orderAtBegin;
  m_inTransaction = false;
  m_operationStart = 0;
}

void MemoryRepository::noteRow(const String& nsKey, const String& classKey,
                               const std::string& key) {
  if (!m_inTransaction) return;
  Undo undo;
  undo.where = std::make_pair(nsKey, classKey);
  undo.key = key;
  if (const ClassInstances* rows = instancesOf(nsKey, classKey)) {
    auto at = rows->find(key);
    if (at != rows->end()) undo.before.reset(new Row(at->second));
  }
  m_undo.push_back(std::move(undo));
}

void MemoryRepository::undoBackTo(std::size_t size) noexcept {
  while (m_undo.size() > size) {
    Undo& undo = m_undo.back();
    if (undo.catalog) {
      m_catalog = std::move(*undo.catalog);
    } else if (undo.before) {
      m_instances[undo.where][undo.key] = std::move(*undo.before);
    } else {
      m_instances[undo.where].erase(undo.key);
    }
    m_undo.pop_back();
  }
}

void MemoryRepository::putClasses(const String& nsKey, const CIMClassArray& classes) {
  if (m_inTransaction) {
    Undo undo;
    undo.catalog.reset(new ClassCatalog(m_catalog));
    m_undo.push_back(std::move(undo));
  }
  for (const CIMClass& cls : classes) m_catalog.put(nsKey, cls);
}

MemoryRepository::ClassInstances* MemoryRepository::instancesOf(const String& nsKey,
                                                                const String& classKey) {
  auto at = m_instances.find(std::make_pair(nsKey, classKey));
  return at == m_instances.end() ? nullptr : &at->second;
}

bool MemoryRepository::hasInstances(const String& nsKey, const String& classKey) {
  const ClassInstances* rows = instancesOf(nsKey, classKey);
  return rows && !rows->empty();
}

bool MemoryRepository::find(const String& nsKey, const String& classKey, const std::string& key,
                            StoredInstance& found) {
  const ClassInstances* rows = instancesOf(nsKey, classKey);
  if (!rows) return false;
  auto at = rows->find(key);
  if (at == rows->end()) return false;
  found = at->second.stored;
  return true;
}

void MemoryRepository::insert(const String& nsKey, const String& classKey, const std::string& key,
                              const StoredInstance& stored) {
  noteRow(nsKey, classKey, key);
  m_instances[std::make_pair(nsKey, classKey)].emplace(key, Row{m_nextOrder++, stored});
}

void MemoryRepository::update(const String& nsKey, const String& classKey, const std::string& key,
                              const CIMInstance& instance) {
  noteRow(nsKey, classKey, key);
  instancesOf(nsKey, classKey)->at(key).stored.instance = instance;
}

void MemoryRepository::erase(const String& nsKey, const String& classKey, const std::string& key) {
  noteRow(nsKey, classKey, key);
  instancesOf(nsKey, classKey)->erase(key);
}

std::vector<const MemoryRepository::Row*> MemoryRepository::rowsInOrder(
    const String& nsKey, const std::vector<String>& classKeys) {
  std::vector<const Row*> rows;
  for (const String& classKey : classKeys) {
    if (const ClassInstances* of = instancesOf(nsKey, classKey)) {
      for (const auto& entry : *of) rows.push_back(&entry.second);
    }
  }
  std::sort(rows.begin(), rows.end(),
            [](const Row* a, const Row* b) { return a->order < b->order; });
  return rows;
}

std::vector<StoredInstance> MemoryRepository::list(const String& nsKey,
                                                   const std::vector<String>& classKeys) {
  const std::vector<const Row*> rows = rowsInOrder(nsKey, classKeys);
  std::vector<StoredInstance> result;
  result.reserve(rows.size());
  for (const Row* row : rows) result.push_back(row->stored);
  return result;
}

std::vector<CIMObjectPath> MemoryRepository::listPaths(const String& nsKey,
                                                       const std::vector<String>& classKeys) {
  const std::vector<const Row*> rows = rowsInOrder(nsKey, classKeys);
  std::vector<CIMObjectPath> result;
  result.reserve(rows.size());
  for (const Row* row : rows) result.push_back(row->stored.path);
  return result;
}

}  // namespace embedded
}  // namespace cim
