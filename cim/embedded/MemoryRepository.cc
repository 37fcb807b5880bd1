/*
 * Keeps classes and instances in maps, with an index from each referenced path to the rows that
 * refer to it. Inside a transaction a change first records what it replaces in an undo list, and a
 * rollback works through that list backwards. Rows carry a growing order number that listings sort
 * by. Rows and index must change together: an entry is removed using the instance that created it,
 * so unindexing comes before a row is altered or erased. Locking is left to the caller.
 */
#include "MemoryRepository.h"

#include <algorithm>

#include "ReferenceIndex.h"

namespace cim {
namespace embedded {

void MemoryRepository::beginTransaction() {
  m_inTransaction = true;
  m_undo.clear();
  m_operationStart = 0;
  // Remembered so that a rollback can hand out the same order numbers again.
  m_orderAtBegin = m_nextOrder;
}

void MemoryRepository::commitTransaction() {
  m_inTransaction = false;
  m_undo.clear();
  m_operationStart = 0;
}

void MemoryRepository::rollbackTransaction() noexcept {
  // The rows added since the transaction began must be gone before the counter goes back, or two
  // rows could share an order number.
  undoBackTo(0);
  m_nextOrder = m_orderAtBegin;
  m_inTransaction = false;
  m_operationStart = 0;
}

// Must run before the change it covers. An absent row leaves before empty, which tells the
// rollback to erase whatever is there; a present one is copied whole, so it returns with its old
// order and its place in listings.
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

// Takes entries from the newest to the oldest until size remain; 0 undoes everything. For a row
// updated twice, the first step restores the value between the updates and the second the original
// one.
void MemoryRepository::undoBackTo(std::size_t size) noexcept {
  while (m_undo.size() > size) {
    Undo& undo = m_undo.back();
    if (undo.catalog) {
      m_catalog = std::move(*undo.catalog);
    } else {
      // The reference index follows the rows it indexes.
      ClassInstances& rows = m_instances[undo.where];
      auto current = rows.find(undo.key);
      if (current != rows.end()) {
        // Reads the references from the row, so it has to come before the erase.
        unindexReferences(undo.where.first, undo.where.second, undo.key, current->second);
        rows.erase(current);
      }
      if (undo.before) {
        auto placed = rows.emplace(undo.key, std::move(*undo.before));
        indexReferences(undo.where.first, undo.where.second, undo.key, placed.first->second);
      }
    }
    m_undo.pop_back();
  }
}

void MemoryRepository::putClasses(const String& nsKey, const CIMClassArray& classes) {
  if (m_inTransaction) {
    Undo undo;
    // One snapshot of the whole catalog covers the batch, however many classes it holds.
    undo.catalog.reset(new ClassCatalog(m_catalog));
    m_undo.push_back(std::move(undo));
  }
  for (const CIMClass& cls : classes) m_catalog.put(nsKey, cls);
}

// Searches without inserting, so asking about a class with no instances adds no empty map. Returns
// null in that case.
MemoryRepository::ClassInstances* MemoryRepository::instancesOf(const String& nsKey,
                                                                const String& classKey) {
  auto at = m_instances.find(std::make_pair(nsKey, classKey));
  return at == m_instances.end() ? nullptr : &at->second;
}

bool MemoryRepository::hasInstances(const String& nsKey, const String& classKey) {
  const ClassInstances* rows = instancesOf(nsKey, classKey);
  // Erasing the last row leaves an empty map behind, so a map that exists does not prove there are
  // instances.
  return rows && !rows->empty();
}

bool MemoryRepository::find(const String& nsKey, const String& classKey, const std::string& key,
                            StoredInstance& found) {
  const ClassInstances* rows = instancesOf(nsKey, classKey);
  if (!rows) return false;
  auto at = rows->find(key);
  if (at == rows->end()) return false;
  // Hands out a copy, which later changes to the row do not affect. When nothing is found, found
  // is left untouched.
  found = at->second.stored;
  return true;
}

namespace {

std::string indexKey(const String& nsKey, const std::string& target) {
  std::string k = nsKey.toStdString();
  // The NUL marks where the namespace ends; without it "a" with "bc" and "ab" with "c" would give
  // the same key.
  k += '\0';
  k += target;
  return k;
}

}  // namespace

void MemoryRepository::indexReferences(const String& nsKey, const String& classKey,
                                       const std::string& key, const Row& row) {
  // Adds an entry per reference held, so a row that refers to one target in two roles gets two
  // entries there.
  for (const HeldReference& held : heldReferences(row.stored.instance, nsKey)) {
    m_referrers[indexKey(nsKey, held.target)].emplace(row.order, Holder{classKey, key, held.role});
  }
}

void MemoryRepository::unindexReferences(const String& nsKey, const String& classKey,
                                         const std::string& key, const Row& row) {
  for (const HeldReference& held : heldReferences(row.stored.instance, nsKey)) {
    auto bucket = m_referrers.find(indexKey(nsKey, held.target));
    // Happens when a row refers to the same target twice: the first pass removes both entries, and
    // with them perhaps the whole bucket, so the second pass finds nothing left to do.
    if (bucket == m_referrers.end()) continue;
    auto range = bucket->second.equal_range(row.order);
    for (auto it = range.first; it != range.second;) {
      // The role is not compared, so the row's entries for this target all go at once.
      if (it->second.classKey == classKey && it->second.key == key) {
        it = bucket->second.erase(it);
      } else {
        ++it;
      }
    }
    if (bucket->second.empty()) m_referrers.erase(bucket);
  }
}

void MemoryRepository::insert(const String& nsKey, const String& classKey, const std::string& key,
                              const StoredInstance& stored) {
  noteRow(nsKey, classKey, key);
  // The key must not be in use yet, because emplace would keep the old row; createInstance checks
  // this with find beforehand.
  auto placed =
      m_instances[std::make_pair(nsKey, classKey)].emplace(key, Row{m_nextOrder++, stored});
  indexReferences(nsKey, classKey, key, placed.first->second);
}

void MemoryRepository::update(const String& nsKey, const String& classKey, const std::string& key,
                              const CIMInstance& instance) {
  noteRow(nsKey, classKey, key);
  // The row must exist, as modifyInstance ensures with find. Its order and path stay, so an
  // updated instance keeps its place in listings.
  Row& row = instancesOf(nsKey, classKey)->at(key);
  unindexReferences(nsKey, classKey, key, row);
  row.stored.instance = instance;
  indexReferences(nsKey, classKey, key, row);
}

void MemoryRepository::erase(const String& nsKey, const String& classKey, const std::string& key) {
  noteRow(nsKey, classKey, key);
  ClassInstances* rows = instancesOf(nsKey, classKey);
  // The row must exist here too. Its index entries go first, while the instance naming the targets
  // is still available.
  unindexReferences(nsKey, classKey, key, rows->at(key));
  rows->erase(key);
}

std::vector<Referrer> MemoryRepository::referrers(const String& nsKey, const std::string& target) {
  std::vector<Referrer> result;
  auto bucket = m_referrers.find(indexKey(nsKey, target));
  if (bucket == m_referrers.end()) return result;
  std::uint64_t last = 0;
  for (const auto& entry : bucket->second) {
    const Holder& holder = entry.second;
    // Entries with equal order belong to one row and lie side by side, so they become one Referrer
    // with several roles. The empty check is needed because a first row of order 0 would otherwise
    // match the initial value of last.
    if (!result.empty() && entry.first == last && result.back().classKey == holder.classKey) {
      result.back().roles.push_back(holder.role);
      continue;
    }
    last = entry.first;
    // Relies on the index matching the rows: an entry left behind by an erased row would make this
    // lookup fail.
    const Row& row = instancesOf(nsKey, holder.classKey)->at(holder.key);
    result.push_back(Referrer{holder.classKey, row.stored, {holder.role}});
  }
  return result;
}

// Merges the rows of several classes into one sequence by order number: orders 0 and 2 in one
// class and 1 in another come out as 0, 1, 2. The pointers refer into the maps and hold only until
// those rows change, so the callers copy from them at once.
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
  // Copies the paths alone, which spares an enumeration of names the cost of copying the
  // instances.
  for (const Row* row : rows) result.push_back(row->stored.path);
  return result;
}

}  // namespace embedded
}  // namespace cim
