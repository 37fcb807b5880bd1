#ifndef VELA_CIM_EMBEDDED_SQLITEREPOSITORY_H
#define VELA_CIM_EMBEDDED_SQLITEREPOSITORY_H

#include <memory>
#include <string>
#include <string_view>

#include "Repository.h"
#include "SqliteDatabase.h"

namespace cim {
namespace embedded {

// A repository kept in one SQLite file: what sqlite: URLs open.
//
// Every operation is one transaction (BEGIN IMMEDIATE for writes), in WAL
// mode with synchronous=FULL, so an acknowledged change survives a crash and
// a failed operation leaves nothing behind. A caller's transaction is one
// BEGIN IMMEDIATE ... COMMIT (one fsync) with each operation inside it a
// savepoint; until its COMMIT nothing of it is in the file, so a process
// that dies before leaves the file as it was. Several processes may share the
// file: the busy timeout makes a writer wait for the other's transaction, and
// class declarations another process added are read again at the start of
// the next operation. Values are stored in the encoding of StoredEncoding.h.
//
// The file holds a marker table naming its format and layout version; a file
// without it is refused, never reset. A file of the previous layout (without
// the table of references) is brought up to date when it is opened.
//
// Not synchronised: one connection, used by one thread at a time.
class SqliteRepository : public Repository {
 public:
  // Opens the repository in `path`, making a new one when the file is absent
  // or empty. With `readOnly` nothing is ever written (SqliteDatabase's
  // read-only open): the file must hold a repository already, and every
  // operation that writes fails with a RepositoryException.
  // Throws: RepositoryException, naming the file, when it cannot be opened,
  //         is not an SQLite database, holds an SQLite database without the
  //         repository's marker, or a layout version this build cannot read;
  //         with `readOnly`, also when it holds no repository yet.
  explicit SqliteRepository(const std::string& path, bool readOnly = false);
  ~SqliteRepository() override;
  SqliteRepository(const SqliteRepository&) = delete;
  SqliteRepository& operator=(const SqliteRepository&) = delete;

  void begin(bool forWriting) override;
  void commit() override;
  void rollback() noexcept override;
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
  struct Statements;

  void initialise();
  // Throws: RepositoryException unless `tables` are those of a repository of
  // this layout version, or none.
  void checkLayout(const std::vector<std::string>& tables, const std::string& notRepository);
  // Reads the class generation, and the declarations when it changed, unless
  // the file is unchanged since they were last checked (SQLite's data
  // version of the file, which any connection's commit changes).
  void reloadCatalogIfChanged();
  // After a rollback of the whole transaction: m_catalog is read again at
  // the next begin if it held declarations that are not in the file.
  void forgetUncommittedCatalog();
  // The decoders of a stored row. Throw: DamagedInstanceException naming the
  // file and the instance (by `path`, or by class, namespace and row id).
  CIMInstance decodeStoredInstance(std::string_view bytes, const String& nsKey,
                                   const CIMObjectPath& path) const;
  CIMObjectPath decodeStoredPath(std::string_view bytes, const String& nsKey,
                                 const String& classKey, std::int64_t row) const;
  // Brings a file of the previous layout up to date: creates the table of
  // references and fills it from the stored instances.
  void addReferenceTable();
  // Adds the references `instance` (stored at `id` in `nsKey`) holds.
  void indexReferences(std::int64_t id, const String& nsKey, const CIMInstance& instance);
  // The row id of a stored instance.
  std::int64_t idOf(const String& nsKey, const String& classKey, const std::string& key);

  SqliteDatabase m_db;
  std::unique_ptr<Statements> m_statements;
  ClassCatalog m_catalog;
  // The class generation m_catalog reflects; -1 when it must be read again.
  std::int64_t m_catalogGeneration = -1;
  // The file's data version when m_catalogGeneration was last checked.
  unsigned int m_checkedDataVersion = 0;
  // m_catalog holds declarations of the open transaction, not yet committed.
  bool m_catalogDirty = false;
  // A caller's transaction is open: operations are savepoints inside it.
  bool m_inTransaction = false;
};

}  // namespace embedded
}  // namespace cim

#endif
