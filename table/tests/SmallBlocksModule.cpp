// Fills a table with texts met once each, as a loaded file's column of names, and drops it.
#include <string>

#include "table/Table.h"

extern "C" VX_EXPORT std::size_t fillAndDrop(std::size_t texts) {
  VX::Table table;
  for (std::size_t j = 0; j < texts; ++j) table.at(0, j) = VX::Cell(VX::Str("name" + std::to_string(j)));
  return table.items();
}
