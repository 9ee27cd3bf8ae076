#pragma once
// What a read of one table block gathers: the block's values by key, each found without a search through
// the table, and the length its indices are planned to grow to at once.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "plugins/protocols/taggedxml/TaggedXMLScanner.h"
#include "table/Cell.h"
#include "table/Npos.h"
#include "table/Table.h"
#include "table/TableImplementation.h"

namespace VX::taggedxml {

// The length each index of a table block is planned to reach, so that an index grows once rather than
// doubling its way there. Only a block that is the rest of a stream of known size is planned: once one of
// its indices is full at PlanAfter cells or more, the rows read so far with the share of the stream they
// took give the rows its rest holds, and a sixteenth more for rows that run shorter. Every cell takes at
// least an end tag ("</>") of the stream, which bounds both the plan and all room reserved ahead.
class LengthPlan {
public:
  // scanner is the block's and outlives the plan; plans is false for a block that is not the rest of the
  // stream, which is then never planned.
  LengthPlan(Scanner const& scanner, bool plans)
      : scanner(scanner), planner(plans && scanner.size() ? &scanner : nullptr), start(scanner.position()) {}

  // The length planned for each index; 0 before the plan is made, without one, or once it proved too
  // hopeful.
  std::size_t length() const noexcept { return planned; }

  // Told that an index of length cells, one of indices gathered, is full: makes the plan when it is due.
  void full(std::size_t length, std::size_t indices) {
    if (planner && length >= PlanAfter) plan(length, indices);
  }

  // The room that may still be reserved across the indices, held cells being filled and room reserved but
  // not yet filled: within the cells the rest of the stream can hold or, where the stream tells no size,
  // within the cells already held, so that a small document never claims memory it cannot fill.
  std::size_t spare(std::size_t held, std::size_t room) const noexcept;

  // Gives the plan up after room for it could not be had: indices then grow as they fill.
  void drop() noexcept { planned = 0; }

private:
  void plan(std::size_t length, std::size_t indices);

  // The length is planned from an index of this many cells on; the fewest characters a cell takes.
  static constexpr std::size_t PlanAfter = 4096;
  static constexpr std::size_t MinimumCellText = 3;

  Scanner const& scanner;
  Scanner const* planner;   // until the plan is made
  std::size_t const start;  // the scanner's position when the block began
  std::size_t planned = 0;
};

// The indices of one table block by key text: the first index of a key takes every later value of that
// key. The indices it adds are gathered and handed to the table whole when it ends.
class Keys {
public:
  // made tells that the reader made the table for this block, so that no other handle shares its storage.
  // scanner is the block's; plans as for LengthPlan (true for the outermost table's block).
  Keys(Table& table, bool made, Scanner const& scanner, bool plans);
  Keys(Keys const&) = delete;
  Keys& operator=(Keys const&) = delete;

  // Stores the gathered indices after the table's own, whichever way the block ends; an index made only
  // by a later index's growth stays without cells. A table the reader made, still without cells, takes
  // new storage that holds the gathered indices whole.
  ~Keys();

  // How many indices the table has, those gathered included.
  std::size_t count() const noexcept { return base + added.size(); }

  // The index whose key is the text, npos when none is; the search starts at the index after the last
  // one found, since tables are written item by item across the indices.
  std::size_t find(std::string_view key) {
    if (key.empty()) return emptyKeyed.empty() ? npos : *emptyKeyed.begin();
    std::size_t index = npos;
    if (predicted < owners.size() && owners[predicted] && *owners[predicted] == key) {
      index = predicted;
    } else {
      auto found = keyed.find(key);
      if (found == keyed.end()) return npos;
      index = found->second;
    }
    predicted = index + 1 < count() ? index + 1 : 0;
    return index;
  }

  // Appends value to index, or when index is npos to the index of key, which is added at the end when no
  // index has it yet (index then tells which); the cell stored, good until the next one is.
  Cell const& append(std::string_view key, std::size_t& index, Cell&& value) {
    if (index == npos) index = find(key);
    if (index == npos) addIndex(key, index);
    return push(index, std::move(value));
  }

  // Gives index the empty text as its key and appends value to it; the cell stored, as append.
  Cell const& appendNumbered(std::size_t index, Cell&& value);

private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
  };

  Cell const& push(std::size_t index, Cell&& value) {
    if (index < base) {
      std::size_t const end = table.storage()->length(index);
      table.store(index, end, std::move(value));
      return static_cast<Table const&>(table).at(index, end);
    }
    TableImplementation::Index& cells = added[index - base];
    if (cells.size() == cells.capacity()) {
      lengths.full(cells.size(), added.size());
      if (lengths.length() > cells.size()) reserve(cells, lengths.length());
    }
    return store(cells, std::move(value));
  }

  // Appends value to a gathered index, keeping count of the cells held and the room left.
  Cell const& store(TableImplementation::Index& cells, Cell&& value) {
    std::size_t const before = cells.capacity() - cells.size();
    Cell const& stored = cells.emplace_back(std::move(value));
    room = room - before + (cells.capacity() - cells.size());
    ++held;
    return stored;
  }

  // Adds an index keyed by key at the end; index tells which.
  void addIndex(std::string_view key, std::size_t& index);
  // Gives a gathered index room for length cells, as far as the plan's spare room allows.
  void reserve(TableImplementation::Index& cells, std::size_t length);
  void remember(std::size_t index, std::string key, bool emptyText);

  Table& table;
  std::size_t const base;  // indices the table had before the block
  bool const made;
  LengthPlan lengths;
  std::vector<TableImplementation::Index> added;  // the indices after those, gathered
  std::size_t held = 0;                           // cells in the gathered indices
  std::size_t room = 0;                           // their room not yet filled
  std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> keyed;
  std::set<std::size_t> emptyKeyed;
  // The key text each index is found by, for the indices the map leads to.
  std::vector<std::string const*> owners;
  std::size_t predicted = 0;
};

}  // namespace VX::taggedxml
