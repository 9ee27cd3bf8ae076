#pragma once
// A small line form of a table for the probe plug-ins: "TABLE name", then per index "INDEX key" and one
// "VALUE text" or nested "TABLE" block per item, then "END". Texts must not hold line breaks.
#include <istream>
#include <string>

#include "table/Cell.h"
#include "table/Table.h"

namespace probe {

inline void writeTable(std::string& out, VX::Table const& table) {
  out.append("TABLE ").append(table.name().str()).append("\n");
  for (std::size_t i = 0; i < table.indices(); ++i) {
    VX::Str key;
    table.at(i, 0).get(key, -1).ignore();
    out.append("INDEX ").append(key.str()).append("\n");
    for (std::size_t j = 1; j < table.items(); ++j) {
      VX::Cell const& cell = table.at(i, j);
      VX::Ptr<VX::Table> nested;
      if (cell.isA() == VX::TableCell && cell.get(nested).ok()) {
        writeTable(out, *nested);
      } else {
        VX::Str text = VX::Cell::EmptyText;
        if (cell.isA() != VX::EmptyCell) cell.get(text, -1).ignore();
        out.append("VALUE ").append(text.str()).append("\n");
      }
    }
  }
  out.append("END\n");
}

// Reads the block whose "TABLE" line comes next; an empty pointer when the text is not a table.
inline VX::Ptr<VX::Table> readTable(std::istream& in) {
  std::string line;
  if (!std::getline(in, line) || line.rfind("TABLE ", 0) != 0) return VX::Ptr<VX::Table>();
  VX::Ptr<VX::Table> table = VX::makePtr<VX::Table>(VX::Str(line.substr(6)));
  std::size_t index = VX::npos;
  for (;;) {
    std::streampos start = in.tellg();
    if (!std::getline(in, line) || line == "END") return table;
    if (line.rfind("INDEX ", 0) == 0) {
      table->at(VX::npos, VX::npos) = VX::Cell(VX::Str(line.substr(6)));
      index = table->indices() - 1;
    } else if (line.rfind("VALUE ", 0) == 0 && index != VX::npos) {
      table->at(index, VX::npos) = VX::Cell(VX::Str(line.substr(6)));
    } else if (line.rfind("TABLE ", 0) == 0 && index != VX::npos) {
      in.seekg(start);
      VX::Ptr<VX::Table> nested = readTable(in);
      if (nested.isNull()) return VX::Ptr<VX::Table>();
      table->at(index, VX::npos) = VX::Cell(nested);
    } else {
      return VX::Ptr<VX::Table>();
    }
  }
}

}  // namespace probe
