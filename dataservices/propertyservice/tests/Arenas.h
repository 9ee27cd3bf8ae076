/*
 * Builds arena definitions in memory, in the shape of the "Stream" property set that a stream
 * specification reads, so that tests need no property files. arenaTable writes one item per
 * ArenaRow, from item 1 on. joined flattens a list of Str into one string for comparisons.
 */
#pragma once
// Arena definitions made by hand for the stream specification's tests.
#include <initializer_list>
#include <string>
#include <vector>

#include "table/Npos.h"
#include "table/Table.h"

namespace VX::test {

// One arena's row, in the order the brace initialisers give it. selection and fallback default to
// empty, so a row may stop after the protocol revision.
struct ArenaRow {
  char const* arena;
  char const* base;
  char const* endPoint;
  int endPointRevision;
  char const* protocol;
  int protocolRevision;
  char const* selection = "";
  char const* fallback = "";
};

// The "Stream" property set: one item per row, in the columns of the property files.
inline Ptr<Table> arenaTable(std::initializer_list<ArenaRow> rows) {
  Ptr<Table> table = makePtr<Table>(Str("Stream"));
  // Touching item 0 of each key creates all eight columns in this order before any row is written,
  // so the column order does not depend on the order of the assignments below.
  for (char const* key : {"Arena", "Base", "Protocol", "EndPoint", "Protocol Revision", "EndPoint Revision",
                          "Selection", "Fallback Arena"})
    table->at(Str(key), 0);
  std::size_t item = 1;
  for (ArenaRow const& row : rows) {
    table->at(Str("Arena"), item) = Cell(Str(row.arena));
    table->at(Str("Base"), item) = Cell(Str(row.base));
    table->at(Str("Protocol"), item) = Cell(Str(row.protocol));
    table->at(Str("EndPoint"), item) = Cell(Str(row.endPoint));
    // Both revisions are stored as number cells, not text; for example, 2 becomes the cell 2.0.
    table->at(Str("Protocol Revision"), item) = Cell(double(row.protocolRevision));
    table->at(Str("EndPoint Revision"), item) = Cell(double(row.endPointRevision));
    table->at(Str("Selection"), item) = Cell(Str(row.selection));
    table->at(Str("Fallback Arena"), item) = Cell(Str(row.fallback));
    ++item;
  }
  return table;
}

// Puts "|" between parts: {"a","b"} gives "a|b", one part gives it unchanged and none gives "".
inline std::string joined(std::vector<Str> const& parts) {
  std::string out;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    if (k) out += "|";
    out += parts[k].str();
  }
  return out;
}

}  // namespace VX::test
