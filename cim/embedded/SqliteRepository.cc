#include "SqliteRepository.h"

#include <sqlite3.h>

#include <algorithm>
#include <tuple>
#include <utility>

#include "KeyText.h"
#include "ReferenceIndex.h"
#include "StoredEncoding.h"
#include "vela/cim/EmbeddedHandle.h"

namespace cim {
namespace embedded {

namespace {

// The marker of a repository file and the layout version of its tables.
// A new layout takes a new version; never reuse one.
constexpr const char kFormat[] = "vela-cim embedded repository";
// Version 2 added the table of references (instance_references); a file of
// version 1 is brought to version 2 when it is opened.
constexpr std::int64_t kLayoutVersion = 2;
constexpr std::int64_t kUpgradableLayoutVersion = 1;

// The references every instance holds, by target (ReferenceIndex.h), so that
// the association operations find the instances referring to an object
// without reading the others. `target` is the namespace key of the holder,
// a NUL byte, then the target text.
const char kCreateReferences[] =
    "CREATE TABLE instance_references (instance INTEGER NOT NULL, role TEXT NOT NULL,"
    " target BLOB NOT NULL);"
    "CREATE INDEX instance_references_by_target ON instance_references (target, instance);"
    "CREATE INDEX instance_references_by_instance ON instance_references (instance);";

const char kCreateLayout[] =
    "CREATE TABLE vela_repository (name TEXT PRIMARY KEY, value NOT NULL);"
    "INSERT INTO vela_repository (name, value) VALUES"
    " ('format', 'vela-cim embedded repository'), ('version', 2), ('class-generation', 0);"
    "CREATE TABLE classes (id INTEGER PRIMARY KEY, namespace TEXT NOT NULL,"
    " name TEXT NOT NULL, declaration BLOB NOT NULL, UNIQUE (namespace, name));"
    "CREATE TABLE instances (id INTEGER PRIMARY KEY, namespace TEXT NOT NULL,"
    " class TEXT NOT NULL, key BLOB NOT NULL, path BLOB NOT NULL, instance BLOB NOT NULL);"
    "CREATE UNIQUE INDEX instances_by_key ON instances (namespace, class, key);";

std::string targetColumn(const String& nsKey, const std::string& target) {
  std::string column = nsKey.toStdString();
  column += '\0';
  column += target;
  return column;
}

// Returns the names of the tables in `db`, sorted.
// Throws: RepositoryException `notRepository` when the file is not an SQLite
// database.
std::vector<std::string> tableNames(SqliteDatabase& db, const std::string& notRepository) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db.handle(),
                              "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name",
                              -1, &stmt, nullptr);
  std::vector<std::string> tables;
  while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    rc = SQLITE_OK;
  }
  sqlite3_finalize(stmt);
  if ((rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT) {
    throw RepositoryException(notRepository + "the file is not an SQLite database");
  }
  if (rc != SQLITE_DONE) db.fail("cannot read the list of tables");
  return tables;
}

}  // namespace

// Every statement the repository runs, prepared once when it opens.
struct SqliteRepository::Statements {
  explicit Statements(SqliteDatabase& db)
      : beginRead(db, "BEGIN"),
        beginWrite(db, "BEGIN IMMEDIATE"),
        commit(db, "COMMIT"),
        rollback(db, "ROLLBACK"),
        savepoint(db, "SAVEPOINT operation"),
        release(db, "RELEASE operation"),
        rollbackToSavepoint(db, "ROLLBACK TO operation"),
        startRead(db, "SELECT 1 FROM vela_repository LIMIT 0"),
        generation(db, "SELECT value FROM vela_repository WHERE name = 'class-generation'"),
        bumpGeneration(
            db, "UPDATE vela_repository SET value = value + 1 WHERE name = 'class-generation'"),
        allClasses(db, "SELECT namespace, declaration FROM classes ORDER BY id"),
        putClass(db,
                 "INSERT INTO classes (namespace, name, declaration) VALUES (?1, ?2, ?3)"
                 " ON CONFLICT (namespace, name) DO UPDATE SET declaration = excluded.declaration"),
        anyInstance(db, "SELECT 1 FROM instances WHERE namespace = ?1 AND class = ?2 LIMIT 1"),
        findInstance(db,
                     "SELECT path, instance, id FROM instances"
                     " WHERE namespace = ?1 AND class = ?2 AND key = ?3"),
        insertInstance(db,
                       "INSERT INTO instances (namespace, class, key, path, instance)"
                       " VALUES (?1, ?2, ?3, ?4, ?5)"),
        updateInstance(db,
                       "UPDATE instances SET instance = ?4"
                       " WHERE namespace = ?1 AND class = ?2 AND key = ?3"),
        deleteInstance(db,
                       "DELETE FROM instances WHERE namespace = ?1 AND class = ?2 AND key = ?3"),
        classInstances(db,
                       "SELECT id, path, instance FROM instances"
                       " WHERE namespace = ?1 AND class = ?2 ORDER BY id"),
        classPaths(db,
                   "SELECT id, path FROM instances"
                   " WHERE namespace = ?1 AND class = ?2 ORDER BY id"),
        instanceId(db, "SELECT id FROM instances WHERE namespace = ?1 AND class = ?2 AND key = ?3"),
        insertReference(db,
                        "INSERT INTO instance_references (instance, role, target)"
                        " VALUES (?1, ?2, ?3)"),
        deleteReferences(db, "DELETE FROM instance_references WHERE instance = ?1"),
        referrers(db,
                  "SELECT i.id, i.class, i.path, i.instance, r.role FROM instance_references r"
                  " JOIN instances i ON i.id = r.instance WHERE r.target = ?1"
                  " ORDER BY r.instance") {}

  SqliteStatement beginRead, beginWrite, commit, rollback;
  SqliteStatement savepoint, release, rollbackToSavepoint;
  SqliteStatement startRead, generation, bumpGeneration, allClasses, putClass;
  SqliteStatement anyInstance, findInstance, insertInstance, updateInstance, deleteInstance;
  SqliteStatement classInstances, classPaths;
  SqliteStatement instanceId, insertReference, deleteReferences, referrers;
};

SqliteRepository::SqliteRepository(const std::string& path, bool readOnly) : m_db(path, readOnly) {
  initialise();
  m_statements.reset(new Statements(m_db));
}

SqliteRepository::~SqliteRepository() = default;

void SqliteRepository::initialise() {
  const std::string notRepository = "sqlite:" + m_db.path() + " is not a repository: ";
  // Checked before anything is written: a file that is not a repository is
  // left exactly as it was.
  const std::vector<std::string> existing = tableNames(m_db, notRepository);
  checkLayout(existing, notRepository);
  if (m_db.readOnly()) {
    if (existing.empty()) throw RepositoryException(notRepository + "it holds no repository yet");
    m_db.exec("PRAGMA mmap_size=268435456", "cannot set the memory map size");
    return;
  }

  m_db.exec("PRAGMA journal_mode=WAL", "cannot set the journal mode");
  m_db.exec("PRAGMA synchronous=FULL", "cannot set synchronous mode");
  // Reads map the file (its first 256 MB) instead of copying each page out
  // of the kernel with a system call: SQLite's own page cache is 2 MB, so in
  // a larger repository almost every lookup read its pages again and
  // getInstance slowed down as the store grew.
  m_db.exec("PRAGMA mmap_size=268435456", "cannot set the memory map size");
  // Checked again and created in one write transaction, so that two
  // processes opening a new file at once make the tables once.
  m_db.exec("BEGIN IMMEDIATE", "cannot start a transaction");
  try {
    const std::vector<std::string> tables = tableNames(m_db, notRepository);
    if (tables.empty()) {
      m_db.exec(kCreateLayout, "cannot create the repository's tables");
      m_db.exec(kCreateReferences, "cannot create the table of references");
    } else {
      checkLayout(tables, notRepository);
      if (std::find(tables.begin(), tables.end(), "instance_references") == tables.end()) {
        addReferenceTable();
      }
    }
    // Enumerations read a class's instances in creation order (by id). An
    // index on (namespace, class) holds them in that order, so SQLite neither
    // sorts them nor reads the table at random. The tables stay as they were:
    // a file made before the index gets it here, and a build that predates it
    // still reads the file and keeps the index up to date (SQLite maintains
    // every index).
    m_db.exec("CREATE INDEX IF NOT EXISTS instances_in_order ON instances (namespace, class)",
              "cannot create the repository's creation-order index");
    m_db.exec("COMMIT", "cannot commit the repository's tables");
  } catch (...) {
    sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

void SqliteRepository::addReferenceTable() {
  m_db.exec(kCreateReferences, "cannot create the table of references");
  SqliteStatement all(m_db, "SELECT id, namespace, instance FROM instances ORDER BY id");
  SqliteStatement add(
      m_db, "INSERT INTO instance_references (instance, role, target) VALUES (?1, ?2, ?3)");
  auto run = all.run();
  while (run.step()) {
    const String nsKey(run.bytes(1));
    for (const HeldReference& held : heldReferences(decodeInstance(run.view(2)), nsKey)) {
      add.run()
          .bind(1, run.integer(0))
          .bindText(2, held.role.toStdString())
          .bind(3, targetColumn(nsKey, held.target))
          .step();
    }
  }
  m_db.exec("UPDATE vela_repository SET value = 2 WHERE name = 'version'",
            "cannot record the layout version");
}

void SqliteRepository::indexReferences(std::int64_t id, const String& nsKey,
                                       const CIMInstance& instance) {
  for (const HeldReference& held : heldReferences(instance, nsKey)) {
    m_statements->insertReference.run()
        .bind(1, id)
        .bindText(2, held.role.toStdString())
        .bind(3, targetColumn(nsKey, held.target))
        .step();
  }
}

std::int64_t SqliteRepository::idOf(const String& nsKey, const String& classKey,
                                    const std::string& key) {
  auto run = m_statements->instanceId.run();
  run.bindText(1, nsKey.toStdString()).bindText(2, classKey.toStdString()).bind(3, key);
  if (!run.step()) m_db.fail("the instance to change is not stored");
  return run.integer(0);
}

void SqliteRepository::checkLayout(const std::vector<std::string>& tables,
                                   const std::string& notRepository) {
  if (tables.empty()) return;
  if (std::find(tables.begin(), tables.end(), "vela_repository") == tables.end()) {
    std::string names;
    for (const std::string& t : tables) names += (names.empty() ? "" : ", ") + t;
    throw RepositoryException(notRepository + "it is an SQLite database of other tables (" + names +
                              ")");
  }
  SqliteStatement marker(m_db, "SELECT name, value FROM vela_repository");
  auto run = marker.run();
  std::string format;
  std::int64_t version = -1;
  while (run.step()) {
    const std::string name = run.bytes(0);
    if (name == "format") format = run.bytes(1);
    if (name == "version") version = run.integer(1);
  }
  if (format != kFormat) {
    throw RepositoryException(notRepository + "its marker table names the format \"" + format +
                              "\"");
  }
  if (version != kLayoutVersion && version != kUpgradableLayoutVersion) {
    throw RepositoryException("sqlite:" + m_db.path() + ": the repository has layout version " +
                              std::to_string(version) + "; this build reads version " +
                              std::to_string(kLayoutVersion));
  }
}

void SqliteRepository::begin(bool forWriting) {
  if (m_inTransaction) {
    // Inside the caller's transaction, which already holds the write lock:
    // a savepoint, so that a failing operation undoes only itself.
    m_statements->savepoint.run().step();
  } else {
    (forWriting ? m_statements->beginWrite : m_statements->beginRead).run().step();
  }
  try {
    reloadCatalogIfChanged();
  } catch (...) {
    rollback();
    throw;
  }
}

void SqliteRepository::commit() {
  if (m_inTransaction) {
    m_statements->release.run().step();
    return;
  }
  m_statements->commit.run().step();
  m_catalogDirty = false;
}

void SqliteRepository::rollback() noexcept {
  if (m_inTransaction) {
    try {
      m_statements->rollbackToSavepoint.run().step();
      m_statements->release.run().step();
    } catch (const RepositoryException&) {
      // The savepoint is gone with the whole transaction (SQLite rolls back
      // by itself on some errors); the caller's rollback or commit reports it.
    }
    // The catalog is read again at the next begin: it may hold declarations
    // of the operation just undone. It stays dirty: earlier operations of the
    // transaction may have declared classes that are not committed yet.
    if (m_catalogDirty) m_catalogGeneration = -1;
    return;
  }
  try {
    m_statements->rollback.run().step();
  } catch (const RepositoryException&) {
    // Nothing to roll back (the transaction never started or already ended).
  }
  forgetUncommittedCatalog();
}

void SqliteRepository::forgetUncommittedCatalog() {
  if (m_catalogDirty) {
    m_catalogGeneration = -1;
    m_catalogDirty = false;
  }
}

void SqliteRepository::beginTransaction() {
  // BEGIN IMMEDIATE takes the write lock now, before anything is read, so
  // that a read-modify-write of one caller never interleaves with another
  // connection's: the second waits here (busy timeout) instead.
  m_statements->beginWrite.run().step();
  try {
    reloadCatalogIfChanged();
  } catch (...) {
    rollback();
    throw;
  }
  m_inTransaction = true;
}

void SqliteRepository::commitTransaction() {
  m_inTransaction = false;
  try {
    m_statements->commit.run().step();
  } catch (...) {
    rollback();
    throw;
  }
  m_catalogDirty = false;
}

void SqliteRepository::rollbackTransaction() noexcept {
  m_inTransaction = false;
  rollback();
}

void SqliteRepository::reloadCatalogIfChanged() {
  // Starts the read transaction (a deferred BEGIN has not yet), which brings
  // the data version up to date, without reading a row.
  m_statements->startRead.run().step();
  unsigned int dataVersion = 0;
  if (sqlite3_file_control(m_db.handle(), "main", SQLITE_FCNTL_DATA_VERSION, &dataVersion) !=
      SQLITE_OK) {
    m_db.fail("cannot read the data version");
  }
  if (m_catalogGeneration >= 0 && dataVersion == m_checkedDataVersion) return;
  std::int64_t generation;
  {
    auto run = m_statements->generation.run();
    if (!run.step())
      throw RepositoryException("sqlite:" + m_db.path() + ": the marker table is damaged");
    generation = run.integer(0);
  }
  if (generation != m_catalogGeneration) {
    ClassCatalog catalog;
    auto run = m_statements->allClasses.run();
    while (run.step()) catalog.put(String(run.bytes(0)), decodeClass(run.view(1)));
    m_catalog = catalog;
    m_catalogGeneration = generation;
  }
  m_checkedDataVersion = dataVersion;
}

void SqliteRepository::putClasses(const String& nsKey, const CIMClassArray& classes) {
  m_catalogDirty = true;
  for (const CIMClass& cls : classes) {
    m_statements->putClass.run()
        .bindText(1, nsKey.toStdString())
        .bindText(2, classKey(cls.getName()).toStdString())
        .bind(3, encodeClass(cls))
        .step();
    m_catalog.put(nsKey, cls);
  }
  m_statements->bumpGeneration.run().step();
  ++m_catalogGeneration;
}

bool SqliteRepository::hasInstances(const String& nsKey, const String& classKey) {
  return m_statements->anyInstance.run()
      .bindText(1, nsKey.toStdString())
      .bindText(2, classKey.toStdString())
      .step();
}

CIMInstance SqliteRepository::decodeStoredInstance(std::string_view bytes, const String& nsKey,
                                                   const CIMObjectPath& path) const {
  try {
    return decodeInstance(bytes);
  } catch (const RepositoryException& e) {
    throw DamagedInstanceException("sqlite:" + m_db.path() + ": the stored instance " +
                                   path.toString().toStdString() + " of namespace " +
                                   nsKey.toStdString() + " cannot be read (" + e.what() + ")");
  }
}

CIMObjectPath SqliteRepository::decodeStoredPath(std::string_view bytes, const String& nsKey,
                                                 const String& classKey, std::int64_t row) const {
  try {
    return decodePath(bytes);
  } catch (const RepositoryException& e) {
    throw DamagedInstanceException("sqlite:" + m_db.path() +
                                   ": the stored path of an instance of " + classKey.toStdString() +
                                   " in namespace " + nsKey.toStdString() + " (row " +
                                   std::to_string(row) + ") cannot be read (" + e.what() + ")");
  }
}

bool SqliteRepository::find(const String& nsKey, const String& classKey, const std::string& key,
                            StoredInstance& found) {
  auto run = m_statements->findInstance.run();
  run.bindText(1, nsKey.toStdString()).bindText(2, classKey.toStdString()).bind(3, key);
  if (!run.step()) return false;
  found.path = decodeStoredPath(run.view(0), nsKey, classKey, run.integer(2));
  found.instance = decodeStoredInstance(run.view(1), nsKey, found.path);
  return true;
}

void SqliteRepository::insert(const String& nsKey, const String& classKey, const std::string& key,
                              const StoredInstance& stored) {
  m_statements->insertInstance.run()
      .bindText(1, nsKey.toStdString())
      .bindText(2, classKey.toStdString())
      .bind(3, key)
      .bind(4, encodePath(stored.path))
      .bind(5, encodeInstance(stored.instance))
      .step();
  indexReferences(sqlite3_last_insert_rowid(m_db.handle()), nsKey, stored.instance);
}

void SqliteRepository::update(const String& nsKey, const String& classKey, const std::string& key,
                              const CIMInstance& instance) {
  const std::int64_t id = idOf(nsKey, classKey, key);
  m_statements->deleteReferences.run().bind(1, id).step();
  indexReferences(id, nsKey, instance);
  m_statements->updateInstance.run()
      .bindText(1, nsKey.toStdString())
      .bindText(2, classKey.toStdString())
      .bind(3, key)
      .bind(4, encodeInstance(instance))
      .step();
}

void SqliteRepository::erase(const String& nsKey, const String& classKey, const std::string& key) {
  m_statements->deleteReferences.run().bind(1, idOf(nsKey, classKey, key)).step();
  m_statements->deleteInstance.run()
      .bindText(1, nsKey.toStdString())
      .bindText(2, classKey.toStdString())
      .bind(3, key)
      .step();
}

std::vector<StoredInstance> SqliteRepository::list(const String& nsKey,
                                                   const std::vector<String>& classKeys) {
  std::vector<std::tuple<std::int64_t, std::string, std::string, String>> rows;
  for (const String& classKey : classKeys) {
    auto run = m_statements->classInstances.run();
    run.bindText(1, nsKey.toStdString()).bindText(2, classKey.toStdString());
    while (run.step()) rows.emplace_back(run.integer(0), run.bytes(1), run.bytes(2), classKey);
  }
  std::sort(rows.begin(), rows.end(),
            [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
  std::vector<StoredInstance> result;
  result.reserve(rows.size());
  for (const auto& row : rows) {
    CIMObjectPath path =
        decodeStoredPath(std::get<1>(row), nsKey, std::get<3>(row), std::get<0>(row));
    CIMInstance instance = decodeStoredInstance(std::get<2>(row), nsKey, path);
    result.push_back(StoredInstance{std::move(path), std::move(instance)});
  }
  return result;
}

std::vector<CIMObjectPath> SqliteRepository::listPaths(const String& nsKey,
                                                       const std::vector<String>& classKeys) {
  // Each class's rows come in creation order; decoded where SQLite holds
  // them, and merged by creation order when several classes have some.
  std::vector<std::pair<std::int64_t, CIMObjectPath>> rows;
  std::size_t classesWithRows = 0;
  for (const String& classKey : classKeys) {
    auto run = m_statements->classPaths.run();
    run.bindText(1, nsKey.toStdString()).bindText(2, classKey.toStdString());
    const std::size_t before = rows.size();
    while (run.step()) {
      const std::int64_t id = run.integer(0);
      rows.emplace_back(id, decodeStoredPath(run.view(1), nsKey, classKey, id));
    }
    if (rows.size() > before) ++classesWithRows;
  }
  if (classesWithRows > 1) {
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  std::vector<CIMObjectPath> result;
  result.reserve(rows.size());
  for (auto& row : rows) result.push_back(std::move(row.second));
  return result;
}

std::vector<Referrer> SqliteRepository::referrers(const String& nsKey, const std::string& target) {
  std::vector<Referrer> result;
  auto run = m_statements->referrers.run();
  run.bind(1, targetColumn(nsKey, target));
  std::int64_t last = -1;
  while (run.step()) {
    const std::int64_t id = run.integer(0);
    if (id == last) {
      result.back().roles.push_back(String(run.bytes(4)));
      continue;
    }
    last = id;
    const String classKey(run.bytes(1));
    CIMObjectPath path = decodeStoredPath(run.view(2), nsKey, classKey, id);
    CIMInstance instance = decodeStoredInstance(run.view(3), nsKey, path);
    result.push_back(Referrer{
        classKey, StoredInstance{std::move(path), std::move(instance)}, {String(run.bytes(4))}});
  }
  return result;
}

}  // namespace embedded
}  // namespace cim
