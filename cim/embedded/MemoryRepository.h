#ifndef VELA_CIM_EMBEDDED_MEMORYREPOSITORY_H
#define VELA_CIM_EMBEDDED_MEMORYREPOSITORY_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "Repository.h"

namespace cim {
namespace embedded {

// A repository that lives as long as the object: what memory: URLs open.
//
// Outside a caller's transaction each change is one container update that
// cannot fail halfway, and an operation's begin, commit and rollback do
// nothing. Inside one, every change is also written to an undo log (the
// instance's former row, or the former catalog), so that a rollback costs
// what the transaction changed, not the size of the repository: an
// operation's rollback undoes the log back to its begin, the transaction's
// all of it. Not synchronised.
class MemoryRepository : public Repository {
 public:
  MemoryRepository() = default;
  MemoryRepository(const MemoryRepository&) = delete;
  MemoryRepository& operator=(const MemoryRepository&) = delete;

  void begin(bool) override { m_operationStart = m_undo.size(); }
  void commit() override {}
  void rollback() noexcept override { undoBackTo(m_operationStart); }

  void beginTransaction() override;
  void commitTransaction() override;
  void rollbackTransaction() noexcept override;

  const ClassCatalog& catalog() const override { return m_catalog; }
  void putClasses(const String& nsKey, const CIMClassArray& classes) override;

  bool hasInstances(const String& nsKey, const String& classKey) override;
  bool find(const String& nsKey, const String& classKey, const std::string& key,
            StoredInstance& found) override;
  void insert(const String& nsKey, const String& classKey, const std::string& key,
              const StoredInstance& stored) override;
  void update(const String& nsKey, const String& classKey, const std::string& key,
              const CIMInstance& instance) override;
  void erase(const String& nsKey, const String& classKey, const std::string& key) override;
  std::vector<StoredInstance> list(const String& nsKey,
                                   const std::vector<String>& classKeys) override;
  std::vector<CIMObjectPath> listPaths(const String& nsKey,
                                       const std::vector<String>& classKeys) override;
  std::vector<Referrer> referrers(const String& nsKey, const std::string& target) override;

 private:
  struct Row {
    std::uint64_t order;  // creation order: the value of m_nextOrder at insert
    StoredInstance stored;
  };
  typedef std::map<std::string, Row> ClassInstances;  // by key text

  // How to take back one change: the row at `key` is put back as `before`,
  // or removed when `before` is empty; or the catalog becomes `catalog`.
  struct Undo {
    std::pair<String, String> where;  // (namespace, class)
    std::string key;
    std::unique_ptr<Row> before;
    std::unique_ptr<ClassCatalog> catalog;
  };

  ClassInstances* instancesOf(const String& nsKey, const String& classKey);
  // In a caller's transaction: notes the row at `key` (or its absence)
  // before it changes.
  void noteRow(const String& nsKey, const String& classKey, const std::string& key);
  // Takes back the logged changes after the first `size`, latest first.
  void undoBackTo(std::size_t size) noexcept;
  // The rows of the classes `classKeys` in `nsKey`, in creation order.
  std::vector<const Row*> rowsInOrder(const String& nsKey, const std::vector<String>& classKeys);

  // One reference held by the instance at `key` of `classKey`.
  struct Holder {
    String classKey;
    std::string key;
    String role;
  };
  // By namespace key, NUL, target text; then by creation order of the holder.
  typedef std::map<std::string, std::multimap<std::uint64_t, Holder>> ReferenceIndex;
  void indexReferences(const String& nsKey, const String& classKey, const std::string& key,
                       const Row& row);
  void unindexReferences(const String& nsKey, const String& classKey, const std::string& key,
                         const Row& row);

  ClassCatalog m_catalog;
  ReferenceIndex m_referrers;
  std::map<std::pair<String, String>, ClassInstances> m_instances;  // by (namespace, class)
  std::uint64_t m_nextOrder = 0;

  bool m_inTransaction = false;
  std::vector<Undo> m_undo;          // the caller's transaction's changes, oldest first
  std::size_t m_operationStart = 0;  // m_undo's size when the operation began
  std::uint64_t m_orderAtBegin = 0;  // m_nextOrder when the transaction began
};

}  // namespace embedded
}  // namespace cim

#endif
