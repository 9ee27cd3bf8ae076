/*
 * Refuses a row set in which two column names are the same once each byte is folded by
 * detail::upperSigned; one pass over the columns fills a map from folded name to its first column
 * number.
 */
#include "plugins/protocols/sqldrav/ColumnNames.h"

#include <string>
#include <unordered_map>

#include "base/NoCase.h"

namespace VX::ColumnNames {

Status distinct(SQLRows const& rows) {
  std::size_t const columns = rows.columns();
  std::unordered_map<std::string, std::size_t> seen;
  seen.reserve(columns);
  std::string folded;
  for (std::size_t j = 0; j < columns; ++j) {
    Str const name = rows.column(j);
    if (name.empty()) continue;
    folded.clear();
    for (char c : name.str()) folded.push_back(static_cast<char>(detail::upperSigned(c)));
    // emplace keeps the earlier column on a repeat, so with the names A, b, a the error names
    // columns 0 and 2.
    auto const [at, added] = seen.emplace(folded, j);
    if (added) continue;
    std::size_t const first = at->second;
    return Status::makeError(Str("The table cannot be saved: the keys of indices ") + Str(std::to_string(first)) +
                             " ('" + rows.column(first) + "') and " + Str(std::to_string(j)) + " ('" + name +
                             "') name one column");
  }
  return Status();
}

}  // namespace VX::ColumnNames
