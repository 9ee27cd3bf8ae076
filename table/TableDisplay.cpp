#include <ostream>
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

  // Nested tables first, each numbered one more than the last; the lines below refer to them so. Every table
  // cell is shown under its own number, also where cells share one table, so a display of tables shared level
  // after level meets them again at every path and stops with TooMany.
  std::vector<int> numbers;
  int counter = number;
  for (std::size_t i = 0; i < storage.indices(); ++i) {
    for (Cell const& cell : storage.index(i)) {
      if (cell.isA() != TableCell) continue;
      numbers.push_back(++counter);
      Ptr<Table> nested;
      cell.get(nested).ignore();
      TableImplementation const* const nestedStorage = nested.isNull() ? nullptr : nested->data.get();
      if (nested.isNull())
        out << NullTableName << "\n";
      else if (nestedStorage && path.contains(nestedStorage))
        out << "Table - " << counter << "\n#Err: Table contains itself\n";
      else if (path.depth() >= TableWalk::MaxDepth)
        out << "Table - " << counter << "\n#Err: " << TableWalk::TooDeep << "\n";
      else if (!path.visit(nestedStorage))
        out << "Table - " << counter << "\n#Err: " << TableWalk::TooMany << "\n";
      else
        nested->displayOnPath(out, counter, path);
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
