#ifndef VELA_TESTS_POLICYCTL_STOREDUMP_H
#define VELA_TESTS_POLICYCTL_STOREDUMP_H

// The whole content of an SQLite store file, read with the sqlite3 API
// itself rather than through the repository, so that nothing the repository
// would hide or repair escapes the comparison.

#include <string>
#include <vector>

namespace policyctl_test {

// One line per schema entry (type, name, SQL) and per row of every table
// (the table's name, then each column: NULL, an integer, 'text' or x'hex'),
// tables by name, rows ordered by every column: two files with equal dumps
// hold the same rows. Opening the file recovers what a killed writer left in
// its write-ahead log, as any later reader would.
// Throws: std::runtime_error when the file cannot be read.
std::vector<std::string> dumpStore(const std::string& file);

// Copies every file of the directory `from` (a store and its -wal and -shm
// files) into `to`, replacing what `to` held.
void copyStoreDirectory(const std::string& from, const std::string& to);

}  // namespace policyctl_test

#endif
