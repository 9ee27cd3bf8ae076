#pragma once
// Test data of the SQL tests: the process's data source (made before its first ODBC call) and table builders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "environment/Environment.h"
#include "platform/odbc/testing/OdbcTestSource.h"
#include "stream/Stream.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace VX::odbctest {

// Plug-ins come from this build's plug-in folder (VX_SQL_PLUGIN_DIR, set by the build), for end points and
// protocols alike.
inline void usePluginsOfThisBuild() {
  char const* folder = std::getenv("VX_SQL_PLUGIN_DIR");
  if (!folder || !*folder) return;
  Ptr<Table> locations = makePtr<Table>(Str("Locations"));
  char const* const keys[] = {"Type", "Name", "Revision", "Location"};
  for (char const* key : keys) locations->at(Str(key), 0);
  std::size_t row = 1;
  for (char const* kind : {"Protocol", "EndPoint"}) {
    locations->at(Str("Type"), row) = Cell(Str(kind));
    locations->at(Str("Name"), row) = Cell(Str(""));
    locations->at(Str("Revision"), row) = Cell(Str(""));
    locations->at(Str("Location"), row) = Cell(Str(folder));
    ++row;
  }
  Environment::setLoadLibraryLocation(Ptr<Table const>(locations)).ignore();
}

// The data source "VxTest" with the database Arena, and "NoFolder", which the driver refuses.
inline OdbcTestSource& source() {
  static OdbcTestSource made("VxTest");
  static bool ready = [] {
    std::ofstream(std::getenv("ODBCINI"), std::ios::app)
        << "[NoFolder]\nDriver = " << OdbcTestSource::driverName() << "\n";
    made.createDatabase("Arena");
    usePluginsOfThisBuild();
    return true;
  }();
  (void)ready;
  return made;
}

inline Str text(Cell const& cell) {
  Str out;
  cell.get(out, 0).ignore();
  return out;
}

inline Cell const& at(Ptr<Table> const& t, char const* key, std::size_t item = 1) {
  return static_cast<Table const&>(*t).at(Str(key), item);
}

// A listing's names under key, sorted; each is a text cell, whatever it reads as.
inline std::vector<std::string> listedNames(Ptr<Table> const& t, char const* key) {
  std::vector<std::string> names;
  for (std::size_t i = 1; i < t->items(); ++i) {
    EXPECT_EQ(at(t, key, i).isA(), StringCell) << key << " " << i;
    names.push_back(text(at(t, key, i)).str());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// One index per list: its key first, then items 1 and up.
inline Ptr<Table> table(std::initializer_list<std::vector<Cell>> indices, char const* name = "T") {
  Ptr<Table> t = makePtr<Table>(Str(name));
  std::size_t j = 0;
  for (auto const& index : indices) {
    for (std::size_t i = 0; i < index.size(); ++i) t->at(j, i, index[i]);
    ++j;
  }
  return t;
}

// The category filter: "XPath" and "Categories" with the pairs as items 1 and up.
inline Ptr<Table> categories(std::vector<std::pair<char const*, Cell>> const& pairs) {
  Ptr<Table> t = makePtr<Table>(Str("Categories"));
  t->at(Str("XPath"), 0);
  t->at(Str("Categories"), 0);
  std::size_t k = 1;
  for (auto const& p : pairs) {
    t->at(Str("XPath"), k) = Cell(Str(p.first));
    t->at(Str("Categories"), k) = p.second;
    ++k;
  }
  return t;
}

// The attribute table of a save, load or listing of name in genre.
inline Ptr<Table> attributes(Ptr<Table> const& filter, char const* genre, char const* name,
                             char const* type = "Dravels", bool audit = false, int edition = -1) {
  Ptr<Table> made;
  Stream::setupPersistenceAttributes(filter, made, Str("Class"), Str(genre), Str(name), Str(type), -1, edition, audit)
      .ignore();
  return made;
}

// The persistence table of a save or load of name in genre.
inline Ptr<Table> persistence(Ptr<Table> const& filter, char const* genre, char const* name, bool audit = false,
                              int edition = -1) {
  Ptr<Table> attributes;
  Stream::setupPersistenceAttributes(filter, attributes, Str("Class"), Str(genre), Str(name), Str("Dravels"), -1,
                                     edition, audit)
      .ignore();
  Ptr<Table> persistence;
  at(attributes, "Persistence").get(persistence).ignore();
  return persistence;
}

}  // namespace VX::odbctest
