#ifndef VELA_CIM_EMBEDDED_MEMORYREPOSITORY_H
#define VELA_CIM_EMBEDDED_MEMORYREPOSITORY_H

#include <cstdint>
#include <map>
#include <utility>

#include "Repository.h"

namespace cim {
namespace embedded {

// A repository that lives as long as the object: what memory: URLs open.
// Each single change is one container update that cannot fail halfway, so
// its transactions are no-ops. Not synchronised.
class MemoryRepository : public Repository {
 public:
  MemoryRepository() = default;
  MemoryRepository(const MemoryRepository&) = delete;
  MemoryRepository& operator=(const MemoryRepository&) = delete;

  void begin(bool) override {}
  void commit() override {}
  void rollback() noexcept override {}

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

  ClassInstances* instancesOf(const String& nsKey, const String& classKey);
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
};

}  // namespace embedded
}  // namespace cim

#endif
