#include "SqliteDatabase.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cctype>

#include "vela/cim/EmbeddedHandle.h"

namespace cim {
namespace embedded {

namespace {
// How long an operation waits for another connection's transaction to end
// before it fails. A caller's transaction holds the write lock for a whole
// command (policyctl: open, load the rule, commit, about a tenth of a second,
// several times that under a sanitizer or valgrind), and SQLite's busy
// handler retries without a queue, so a writer behind two dozen others may be
// passed over many times before its turn. Two minutes lets some 25 such
// commands started together queue instead of failing, while a connection
// that really hangs still fails in bounded time.
constexpr int kBusyTimeoutMs = 120000;

// The URI of `path` that opens it immutable: every byte other than
// letters, digits, "-._~" and "/" percent-encoded.
std::string immutableUri(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri + "?immutable=1";
}

}  // namespace

SqliteDatabase::SqliteDatabase(const std::string& path, bool readOnly)
    : m_path(path), m_readOnly(readOnly) {
  // The owner serialises every use of the connection, so SQLite's own lock
  // around each call is not needed: without it every call skips a lock and
  // an unlock.
  int rc;
  if (!readOnly) {
    rc = sqlite3_open_v2(path.c_str(), &m_db,
                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  } else if (access(path.c_str(), W_OK) == 0) {
    rc = sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  } else {
    rc = sqlite3_open_v2(immutableUri(path).c_str(), &m_db,
                         SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
  }
  if (rc != SQLITE_OK) {
    std::string message = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
    sqlite3_close(m_db);
    m_db = nullptr;
    throw RepositoryException("sqlite:" + path + ": cannot open the repository: " + message);
  }
  sqlite3_extended_result_codes(m_db, 1);
  sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
}

SqliteDatabase::~SqliteDatabase() { sqlite3_close(m_db); }

void SqliteDatabase::exec(const char* sql, const char* what) {
  if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(what);
}

void SqliteDatabase::fail(const std::string& what) const {
  throw RepositoryException("sqlite:" + m_path + ": " + what + ": " + sqlite3_errmsg(m_db));
}

SqliteStatement::SqliteStatement(SqliteDatabase& db, const char* sql) : m_db(db), m_sql(sql) {
  if (sqlite3_prepare_v3(db.handle(), sql, -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr) !=
      SQLITE_OK) {
    db.fail(std::string("cannot prepare \"") + sql + "\"");
  }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(m_stmt); }

SqliteStatement::Run::~Run() { sqlite3_reset(m_s.m_stmt); }

SqliteStatement::Run& SqliteStatement::Run::bind(int index, const std::string& bytes) {
  if (sqlite3_bind_blob64(m_s.m_stmt, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT) !=
      SQLITE_OK) {
    m_s.m_db.fail("cannot bind a parameter of \"" + m_s.m_sql + "\"");
  }
  return *this;
}

SqliteStatement::Run& SqliteStatement::Run::bindText(int index, const std::string& text) {
  if (sqlite3_bind_text64(m_s.m_stmt, index, text.data(), text.size(), SQLITE_TRANSIENT,
                          SQLITE_UTF8) != SQLITE_OK) {
    m_s.m_db.fail("cannot bind a parameter of \"" + m_s.m_sql + "\"");
  }
  return *this;
}

SqliteStatement::Run& SqliteStatement::Run::bind(int index, std::int64_t value) {
  if (sqlite3_bind_int64(m_s.m_stmt, index, value) != SQLITE_OK) {
    m_s.m_db.fail("cannot bind a parameter of \"" + m_s.m_sql + "\"");
  }
  return *this;
}

bool SqliteStatement::Run::step() {
  int rc = sqlite3_step(m_s.m_stmt);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  m_s.m_db.fail("\"" + m_s.m_sql + "\" failed");
}

std::int64_t SqliteStatement::Run::integer(int column) const {
  return sqlite3_column_int64(m_s.m_stmt, column);
}

std::string SqliteStatement::Run::bytes(int column) const { return std::string(view(column)); }

std::string_view SqliteStatement::Run::view(int column) const {
  const void* data = sqlite3_column_blob(m_s.m_stmt, column);
  int size = sqlite3_column_bytes(m_s.m_stmt, column);
  return data ? std::string_view(static_cast<const char*>(data), static_cast<std::size_t>(size))
              : std::string_view();
}

}  // namespace embedded
}  // namespace cim
