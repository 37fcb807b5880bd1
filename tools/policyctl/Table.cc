#include "Table.h"

#include <algorithm>

namespace policyctl {
namespace {

std::string oneLine(std::string cell) {
  std::replace_if(cell.begin(), cell.end(),
                  [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
  return cell;
}

// Columns line up by characters: a UTF-8 continuation byte takes no place.
std::size_t displayWidth(const std::string& cell) {
  std::size_t width = 0;
  for (unsigned char c : cell) width += (c & 0xC0) != 0x80;
  return width;
}

}  // namespace

Table::Table(std::vector<std::string> header) { addRow(std::move(header)); }

void Table::addRow(std::vector<std::string> row) {
  for (std::string& cell : row) cell = oneLine(std::move(cell));
  m_rows.push_back(std::move(row));
}

void Table::print(std::ostream& out) const {
  std::vector<std::size_t> widths(m_rows.front().size(), 0);
  for (const auto& row : m_rows) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      widths[i] = std::max(widths[i], displayWidth(row[i]));
    }
  }
  for (const auto& row : m_rows) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
      line += row[i];
      if (i + 1 < row.size()) line += std::string(widths[i] - displayWidth(row[i]) + 2, ' ');
    }
    line.erase(line.find_last_not_of(' ') + 1);
    out << line << '\n';
  }
}

}  // namespace policyctl
