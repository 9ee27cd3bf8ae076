#pragma once
// A fresh default location whose property file defines the arenas a data-service test asks for, each arena a
// fresh folder; and a small table to save.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "dataservices/propertyservice/Properties.h"
#include "dataservices/propertyservice/tests/Arenas.h"
#include "plugins/endpoints/pathendpoint/tests/Sandbox.h"
#include "table/Table.h"
#include "table/tests/TestCells.h"

namespace VX::test {

struct ArenaSpec {
  char const* name;
  char const* selection = "";
  char const* fallback = "";
  char const* endPoint = "Folder";
};

class ServicesFixture : public ::testing::Test {
protected:
  void SetUp() override {
    std::string config = VX::testing::freshFolder("config");
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  }

  // Writes the arena definitions; each arena's folder is made fresh and kept in roots.
  void defineArenas(std::initializer_list<ArenaSpec> arenas) {
    Ptr<Table> table = arenaTable({});
    std::size_t item = 1;
    for (ArenaSpec const& arena : arenas) {
      std::string& root = roots[arena.name];
      if (root.empty()) root = VX::testing::freshFolder(arena.name);
      table->at(Str("Arena"), item) = Cell(Str(arena.name));
      table->at(Str("Base"), item) = Cell(Str(root));
      table->at(Str("Protocol"), item) = Cell(Str("PlainText"));
      table->at(Str("EndPoint"), item) = Cell(Str(arena.endPoint));
      table->at(Str("Protocol Revision"), item) = Cell(2.0);
      table->at(Str("EndPoint Revision"), item) = Cell(1.0);
      table->at(Str("Selection"), item) = Cell(Str(arena.selection));
      table->at(Str("Fallback Arena"), item) = Cell(Str(arena.fallback));
      ++item;
    }
    Ptr<Table> stored;
    Status status = Properties::setDefaults(table, stored, Str(), Str("Stream"));
    ASSERT_TRUE(status.ok()) << status.text;
  }

  static Ptr<Table> rates(char const* name, char const* market = "Equity") {
    Ptr<Table> table = makePtr<Table>(Str(name));
    table->at(Str("Tenor"), 1) = Cell(Str("1Y"));
    table->at(Str("Rate"), 1) = Cell(0.25);
    Ptr<Table> header = makePtr<Table>(Str("Header"));
    header->at(Str("Market"), 1) = Cell(Str(market));
    table->at(Str("Header"), 1) = Cell(header);
    return table;
  }

  // The texts of the first index, items 1 onward.
  static std::vector<std::string> listed(Ptr<Table> const& table) {
    std::vector<std::string> out;
    if (table.isNull()) return out;
    for (std::size_t j = 1; j < table->items(); ++j) out.push_back(textOf(table->get(size_t(0), j)));
    return out;
  }

  std::map<std::string, std::string> roots;
};

}  // namespace VX::test
