#ifndef VELA_CIM_EMBEDDED_REPOSITORY_H
#define VELA_CIM_EMBEDDED_REPOSITORY_H

// The storage under EmbeddedHandle: class declarations and instances by
// namespace, class and key. The CIM rules (paths, checks, errors) live in the
// handle; a Repository only keeps what it is given.
//
// Namespaces and classes are addressed by their keys (KeyText.h: lower case,
// so that lookups ignore case); instances by the canonical text of their keys.

#include <cstdint>
#include <string>
#include <vector>

#include "ClassCatalog.h"
#include "vela/cim/CIMInstance.h"
#include "vela/cim/CIMObjectPath.h"

namespace cim {
namespace embedded {

// An instance as stored: the path built when it was created (without a
// namespace) and its properties.
struct StoredInstance {
  CIMObjectPath path{CIMNULL};
  CIMInstance instance;
};

// An instance that refers to a target (see ReferenceIndex.h), with the
// properties whose references do.
struct Referrer {
  String classKey;
  StoredInstance stored;
  std::vector<String> roles;
};

// Not synchronised: EmbeddedHandle serialises every use.
//
// Transactions, at two levels:
// - An operation: every operation of the handle runs between begin() and
//   commit() (or rollback() when it fails). The handle checks everything
//   first and makes its one change last.
// - The caller's: between beginTransaction() and commitTransaction() (or
//   rollbackTransaction()) every operation is nested inside one outer
//   transaction. An operation's rollback() then undoes only that operation
//   (SQLite: a savepoint), its commit() keeps its changes in the outer
//   transaction, and only commitTransaction() makes anything durable.
// A rollback at either level leaves catalog() as it was at the matching
// begin. Outer transactions do not nest.
class Repository {
 public:
  virtual ~Repository() = default;

  // Starts one operation. `forWriting` is false for an operation that only
  // reads.
  // Throws: RepositoryException when the storage cannot start one.
  virtual void begin(bool forWriting) = 0;
  virtual void commit() = 0;
  virtual void rollback() noexcept = 0;

  // Starts the caller's transaction. Requires: none is open.
  // Throws: RepositoryException when the storage cannot start one (SQLite:
  //         another connection kept the file locked past the busy timeout).
  virtual void beginTransaction() = 0;
  // Requires: a caller's transaction is open.
  // Throws: RepositoryException when the changes cannot be made durable;
  //         they are then rolled back and the transaction is ended.
  virtual void commitTransaction() = 0;
  // Requires: a caller's transaction is open.
  virtual void rollbackTransaction() noexcept = 0;

  // The declarations, current as of the last begin().
  virtual const ClassCatalog& catalog() const = 0;
  // Stores `classes` in `nsKey`, each added or replacing the declaration of
  // the same name, and updates catalog().
  virtual void putClasses(const String& nsKey, const CIMClassArray& classes) = 0;

  // True when `classKey` has at least one instance in `nsKey`.
  virtual bool hasInstances(const String& nsKey, const String& classKey) = 0;
  // Returns: whether an instance is stored at `key`; fills `found` if so.
  virtual bool find(const String& nsKey, const String& classKey, const std::string& key,
                    StoredInstance& found) = 0;
  // Requires: nothing is stored at `key`. The new instance is the last in
  // creation order.
  virtual void insert(const String& nsKey, const String& classKey, const std::string& key,
                      const StoredInstance& stored) = 0;
  // Requires: an instance is stored at `key`. Its path and its place in
  // creation order stay.
  virtual void update(const String& nsKey, const String& classKey, const std::string& key,
                      const CIMInstance& instance) = 0;
  // Requires: an instance is stored at `key`.
  virtual void erase(const String& nsKey, const String& classKey, const std::string& key) = 0;
  // The instances of the classes `classKeys` in `nsKey`, in creation order.
  virtual std::vector<StoredInstance> list(const String& nsKey,
                                           const std::vector<String>& classKeys) = 0;
  // Their paths only, in the same order: what an enumeration of names needs,
  // without reading or decoding a single instance.
  virtual std::vector<CIMObjectPath> listPaths(const String& nsKey,
                                               const std::vector<String>& classKeys) = 0;
  // The instances of `nsKey` holding a reference whose target text is
  // `target` (referenceTarget), each once, in creation order. Kept by
  // insert, update and erase in an index, so the cost is that of the result.
  virtual std::vector<Referrer> referrers(const String& nsKey, const std::string& target) = 0;
};

// Runs one operation as a transaction: begun on construction, rolled back on
// destruction unless commit() was called.
class RepositoryTransaction {
 public:
  enum Mode { READ, WRITE };
  RepositoryTransaction(Repository& repository, Mode mode) : m_repository(repository) {
    m_repository.begin(mode == WRITE);
  }
  ~RepositoryTransaction() {
    if (!m_committed) m_repository.rollback();
  }
  RepositoryTransaction(const RepositoryTransaction&) = delete;
  RepositoryTransaction& operator=(const RepositoryTransaction&) = delete;

  void commit() {
    m_repository.commit();
    m_committed = true;
  }

 private:
  Repository& m_repository;
  bool m_committed = false;
};

}  // namespace embedded
}  // namespace cim

#endif
