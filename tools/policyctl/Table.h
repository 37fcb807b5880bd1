#ifndef POLICYCTL_TABLE_H
#define POLICYCTL_TABLE_H

#include <ostream>
#include <string>
#include <vector>

namespace policyctl {

// A text table: a header row and data rows, printed with every column as
// wide as its widest cell (counted in UTF-8 characters; any other bytes one
// each) and two spaces between columns;
// the last column is not padded, so no line ends in spaces. Cells are
// printed as they are, except that a line end or tab becomes a space, so
// one row stays one line.
class Table {
 public:
  explicit Table(std::vector<std::string> header);
  // Requires: `row` has as many cells as the header.
  void addRow(std::vector<std::string> row);
  void print(std::ostream& out) const;

 private:
  std::vector<std::vector<std::string>> m_rows;  // the header first
};

// Returns: the `parts` in order with ", " between each two, for messages
// that list names.
std::string joined(const std::vector<std::string>& parts);

}  // namespace policyctl

#endif
