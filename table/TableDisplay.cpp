#include <ostream>
#include <unordered_map>
#include <vector>

#include "table/Table.h"

namespace VX {

std::ostream& Table::display(std::ostream& out, int number) const {
  Path path;
  return displayOnPath(out, number, path);
}

std::ostream& Table::displayOnPath(std::ostream& out, int number, Path& path) const {
  if (data.isNull()) return out << "Null table\n";
  TableImplementation const& storage = *data;
  path.enter(&storage);  // never on the way down already: the caller checked

  // Nested tables first, each numbered one more than the last; the lines below refer to them so.
  // A table that several of these cells share is shown once, each cell referring to its number. One shared
  // by cells of different tables is shown under each, so a display that meets tables again too often stops
  // with TooMany.
  std::vector<int> numbers;
  std::unordered_map<TableImplementation const*, int> shown;
  int counter = number;
  for (std::size_t i = 0; i < storage.indices(); ++i) {
    for (Cell const& cell : storage.index(i)) {
      if (cell.isA() != TableCell) continue;
      Ptr<Table> nested;
      cell.get(nested).ignore();
      TableImplementation const* const nestedStorage = nested.isNull() ? nullptr : nested->data.get();
      if (auto found = nestedStorage ? shown.find(nestedStorage) : shown.end(); found != shown.end()) {
        numbers.push_back(found->second);
        continue;
      }
      numbers.push_back(++counter);
      if (nested.isNull())
        out << "Null Table\n";
      else if (nestedStorage && path.contains(nestedStorage))
        out << "Table - " << counter << "\n#Err: Table contains itself\n";
      else if (path.depth() >= TableWalk::MaxDepth)
        out << "Table - " << counter << "\n#Err: " << TableWalk::TooDeep << "\n";
      else if (!path.visit(nestedStorage))
        out << "Table - " << counter << "\n#Err: " << TableWalk::TooMany << "\n";
      else {
        nested->displayOnPath(out, counter, path);
        if (nestedStorage) shown.emplace(nestedStorage, counter);
      }
    }
  }

  out << "Table - ";
  if (number == -1)
    out << storage.name();
  else
    out << number;
  out << '\n';

  std::size_t next = 0;
  for (std::size_t i = 0; i < storage.indices(); ++i) {
    if (i == 0)
      out << "Index 0 <";
    else
      out << "      " << i << " <";
    IndexView const cells = storage.index(i);
    if (cells.empty()) {
      out << ">\n";
      continue;
    }
    for (std::size_t j = 0; j < cells.size(); ++j) {
      if (cells[j].isA() == TableCell)
        out << "`Table " << numbers[next++] << "'";
      else
        cells[j].display(out);
      out << (j == 0 ? "> " : " ");
    }
    out << '\n';
  }
  path.leave();
  return out;
}

}  // namespace VX
