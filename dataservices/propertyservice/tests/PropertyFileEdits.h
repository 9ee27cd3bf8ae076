#pragma once
// Property files made for the tests: written through the service, then edited as a user might edit them.
#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <string>

#include "dataservices/propertyservice/Properties.h"
#include "dataservices/propertyservice/tests/Arenas.h"
#include "plugins/endpoints/pathendpoint/tests/Sandbox.h"
#include "table/Table.h"

namespace VX::test {

// The property file under its location.
inline std::string const PropertyFileName = "XLGrid/XLGridProperties.tbl";

// The property file at location: one arena, the locations it names, and a set "Huge" of one cell.
inline void writeProperties(std::string const& location, char const* arena, std::string const& reference) {
  Ptr<Table> table = makePtr<Table>(Str("Properties"));
  Ptr<Table> files = makePtr<Table>(Str("File Location"));
  files->at(Str("Location"), 1) = Cell(Str(reference));
  table->at(Str("Configuration"), 1) = Cell(files);
  table->at(Str("Stream"), 1) = Cell(arenaTable({{arena, "/base", "Folder", 1, "PlainText", 2}}));
  Ptr<Table> huge = makePtr<Table>(Str("Huge"));
  huge->at(std::size_t(0), 0) = Cell(Str("K"));
  table->at(Str("Huge"), 1) = Cell(huge);
  Ptr<Table> stored;
  Status status = Properties::setDefaults(table, stored, Str(location), Str());
  ASSERT_TRUE(status.ok()) << status.text;
}

// Gives the set "Huge" of the file at location a line naming a far index and one naming a far item.
inline void spoil(std::string const& location, std::size_t index, std::size_t item) {
  std::string const path = location + "/" + PropertyFileName;
  std::string bytes = testing::fileBytes(path);
  std::string const cell = "Name Huge\r\nRow 0: Col 0 - K\r\n";
  std::size_t const at = bytes.find(cell);
  ASSERT_NE(at, std::string::npos) << bytes;
  bytes.replace(
      at, cell.size(),
      "Name Huge\r\nRow 0: Col " + std::to_string(index) + " - K\r\nRow " + std::to_string(item) + ": Col 0 - x\r\n");
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace VX::test
