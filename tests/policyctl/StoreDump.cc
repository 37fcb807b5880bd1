/*
 * Turns an SQLite file into lines of text that a test can compare as plain vectors. dumpStore
 * takes the schema first, then the table names, then each table's rows; addRows runs one query and
 * column spells out each cell. Statements and the connection are held by owning pointers, so they
 * are released on a throw too.
 */
#include "StoreDump.h"

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

namespace policyctl_test {
namespace {

using Database = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;
using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

Statement prepare(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    throw std::runtime_error("cannot prepare \"" + sql + "\": " + sqlite3_errmsg(db));
  }
  return Statement(stmt, &sqlite3_finalize);
}

// Two digits a byte, high half first: 0xAF becomes "af". The bytes are unsigned, so the shift
// cannot give a negative index.
std::string hex(const void* data, int size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  for (int i = 0; i < size; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 15];
  }
  return text;
}

std::string column(sqlite3_stmt* stmt, int i) {
  switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_NULL:
      return "NULL";
    case SQLITE_INTEGER:
      return std::to_string(sqlite3_column_int64(stmt, i));
    case SQLITE_FLOAT:
      return std::to_string(sqlite3_column_double(stmt, i));
    case SQLITE_TEXT:
      return "'" + std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i))) + "'";
    default:
      return "x'" + hex(sqlite3_column_blob(stmt, i), sqlite3_column_bytes(stmt, i)) + "'";
  }
}

// Every row `sql` gives, as `prefix` and its columns.
void addRows(sqlite3* db, const std::string& sql, const std::string& prefix,
             std::vector<std::string>& lines) {
  Statement stmt = prepare(db, sql);
  int rc;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    std::string line = prefix;
    for (int i = 0; i < sqlite3_column_count(stmt.get()); ++i) line += " " + column(stmt.get(), i);
    lines.push_back(line);
  }
  // Only SQLITE_DONE means that the rows ran out; another code throws, so a partial read is not
  // taken for a whole one.
  if (rc != SQLITE_DONE)
    throw std::runtime_error(std::string("cannot read: ") + sqlite3_errmsg(db));
}

}  // namespace

std::vector<std::string> dumpStore(const std::string& file) {
  sqlite3* raw = nullptr;
  // Without SQLITE_OPEN_CREATE a missing file is an error, not a new empty database.
  const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  // Owned before rc is checked, because SQLite usually hands back a handle that needs closing even
  // when opening fails.
  Database db(raw, &sqlite3_close);
  if (rc != SQLITE_OK) throw std::runtime_error("cannot open " + file);
  std::vector<std::string> lines;
  addRows(db.get(), "SELECT type, name, sql FROM sqlite_master ORDER BY type, name", "schema",
          lines);
  std::vector<std::string> tables;
  {
    Statement names =
        prepare(db.get(), "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    while (sqlite3_step(names.get()) == SQLITE_ROW) {
      tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(names.get(), 0)));
    }
  }
  for (const std::string& table : tables) {
    const int columns = sqlite3_column_count(prepare(db.get(), "SELECT * FROM " + table).get());
    std::string order;
    // Column positions serve as sort keys, so no column names are needed: three columns give "1,
    // 2, 3".
    for (int i = 1; i <= columns; ++i) order += (i > 1 ? ", " : "") + std::to_string(i);
    addRows(db.get(), "SELECT * FROM " + table + " ORDER BY " + order, table, lines);
  }
  return lines;
}

void copyStoreDirectory(const std::string& from, const std::string& to) {
  // Without this, copy would fail on files already in `to`, and a leftover -wal file could end up
  // beside the new store.
  std::filesystem::remove_all(to);
  std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
}

}  // namespace policyctl_test
