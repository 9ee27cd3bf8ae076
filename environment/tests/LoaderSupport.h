#pragma once
// What the loader and inventory tests share: the log "VX" captured, the test plug-ins' folder, whether a file is
// loaded in the process, and the rows of the inventory table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "environment/Inventory.h"
#include "environment/Logs.h"
#include "environment/testing/LoadedPlugins.h"
#include "environment/tests/Gadget.h"
#include "include/LibraryFactory.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace loader_test {

using VX::Str;

inline std::string pluginDir() {
  char const* dir = std::getenv("LOADER_PLUGIN_DIR");
  return dir ? dir : "";
}

inline std::string pluginFile(std::string const& file) { return pluginDir() + "/" + file; }

using VX::testing::isLoaded;

inline std::vector<Str> gadgetKeys() {
  std::vector<Str> keys;
  VX::LibraryFactory<VX::Gadget>::list(keys).ignore();
  return keys;
}

inline bool hasKey(std::vector<Str> const& keys, char const* key) {
  for (Str const& k : keys)
    if (k == key) return true;
  return false;
}

// The lines log "VX" writes while the capture lives, without their date, time and level prefix; only the
// lines of one level when level > 0.
class LogCapture {
public:
  LogCapture() { VX::Logs::setStream("VX", &m_out, false).ignore(); }
  ~LogCapture() { VX::Logs::setStream("VX", &std::cout, false).ignore(); }
  std::vector<std::string> lines(int level = 0) const {
    std::vector<std::string> found;
    std::istringstream in(m_out.str());
    for (std::string line; std::getline(in, line);) {
      std::string marker = "VX-Level ";
      std::size_t at = line.find(marker);
      if (at == std::string::npos) continue;
      int lineLevel = line[at + marker.size()] - '0';
      if (level > 0 && lineLevel != level) continue;
      found.push_back(line.substr(at + marker.size() + 3));
    }
    return found;
  }
  std::string text() const { return m_out.str(); }

private:
  std::ostringstream m_out;
};

// The text of a cell at precision 0.
inline std::string text(VX::Cell const& cell) {
  Str value;
  cell.get(value, 0).ignore();
  return value.str();
}

// The inventory's item of a library, npos when it is not listed.
inline std::size_t inventoryItem(VX::Table const& inventory, std::string const& name) {
  for (std::size_t item = 1; item < inventory.items(); ++item)
    if (text(inventory.at(Str("Name"), item)) == name) return item;
  return VX::npos;
}

inline VX::Ptr<VX::Table> inventory() {
  VX::Ptr<VX::Table> table;
  EXPECT_TRUE(VX::Inventory::list(table).ok());
  return table;
}

// The exception's message, or "no exception".
template <class Call>
std::string failure(Call call) {
  try {
    call();
  } catch (VX::Except const& error) {
    return error.report.text.str();
  }
  return "no exception";
}

}  // namespace loader_test
