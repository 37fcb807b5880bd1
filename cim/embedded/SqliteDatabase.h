#ifndef VELA_CIM_EMBEDDED_SQLITEDATABASE_H
#define VELA_CIM_EMBEDDED_SQLITEDATABASE_H

// Thin owners of an SQLite connection and of its prepared statements, turning
// every SQLite error into a RepositoryException that names the file.

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace cim {
namespace embedded {

// One connection to one file. Not synchronised, and opened without SQLite's own
// lock around each call: the owner serialises every use of the connection.
class SqliteDatabase {
 public:
  // Opens (creating when absent) the file at `path`, with a busy timeout so
  // that a second process waits for the first one's transaction. With
  // `readOnly` the file is opened with SQLITE_OPEN_READONLY and never
  // created; when this process may not write the file, it is opened as
  // immutable, so that no -wal or -shm file is made beside it (the directory
  // may not be writable, and such files would belong to the reader): a
  // reader then sees the file as its writers last checkpointed it.
  // Throws: RepositoryException when the file cannot be opened.
  explicit SqliteDatabase(const std::string& path, bool readOnly = false);
  ~SqliteDatabase();
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  // Runs `sql` (one or more statements without results).
  // Throws: RepositoryException naming `what`.
  void exec(const char* sql, const char* what);
  // Throws: RepositoryException "sqlite:PATH: `what`: <SQLite's message>".
  [[noreturn]] void fail(const std::string& what) const;

  sqlite3* handle() const { return m_db; }
  bool readOnly() const { return m_readOnly; }
  const std::string& path() const { return m_path; }

 private:
  std::string m_path;
  bool m_readOnly = false;
  sqlite3* m_db = nullptr;
};

// A statement prepared once and run many times. Each run binds every one of
// its parameters (bindings are not cleared between runs), steps through its
// rows and is reset by a Run's destructor. Not synchronised.
class SqliteStatement {
 public:
  // Throws: RepositoryException when `sql` cannot be prepared.
  SqliteStatement(SqliteDatabase& db, const char* sql);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  // One execution. Parameters and columns count from 1 and 0, as SQLite's.
  class Run {
   public:
    explicit Run(SqliteStatement& s) : m_s(s) {}
    ~Run();
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    Run& bind(int index, const std::string& bytes);  // as a blob: any bytes
    Run& bindText(int index, const std::string& text);
    Run& bind(int index, std::int64_t value);
    // Returns: true when a row is ready, false when done.
    // Throws: RepositoryException on an SQLite error.
    bool step();
    std::int64_t integer(int column) const;
    std::string bytes(int column) const;
    // The same bytes in place, without a copy: valid until the next step()
    // or the end of the run.
    std::string_view view(int column) const;

   private:
    SqliteStatement& m_s;
  };

  Run run() { return Run(*this); }

 private:
  SqliteDatabase& m_db;
  std::string m_sql;
  sqlite3_stmt* m_stmt = nullptr;
};

}  // namespace embedded
}  // namespace cim

#endif
