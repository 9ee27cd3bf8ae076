// Algebra results hold their own slots: once a result is made, no write to its source (through the API or
// through a reference taken before the call) changes it, and no write to it changes the source. The sources
// alone hold their cells, so a write that drops a value's last share frees it: a result that still read it is
// reported under the sanitizer build, and shows the texts made after it in the normal build.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "table/Except.h"
#include "table/tests/AlgebraTables.h"

using namespace algebra_test;

namespace {

// Every cell of every index, as show() gives it, with the table's shape; read without changing the table.
std::vector<std::string> cellsOf(Table const& table) {
  std::vector<std::string> out{std::to_string(table.indices()) + "x" + std::to_string(table.items())};
  for (std::size_t i = 0; i < table.indices(); ++i)
    for (std::size_t j = 0; j < table.items(); ++j) out.push_back(show(table.at(i, j)));
  return out;
}

std::vector<std::string> cellsOf(Ptr<Table> const& table) { return cellsOf(static_cast<Table const&>(*table)); }

// Indices K0..Kn-1 of the given lengths, each its key then items, item r of index i made by cellOf(i, r); built
// whole (as readers build tables), so results may share it. The table holds the only share of each cell made.
template <class CellOf>
Ptr<Table> built(char const* name, std::vector<std::size_t> const& lengths, CellOf&& cellOf) {
  Ptr<TableImplementation> storage = makePtr<TableImplementation>(Str(name));
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    TableImplementation::Index index;
    index.push_back(text(("K" + std::to_string(i)).c_str()));
    for (std::size_t r = 0; r < lengths[i]; ++r) index.push_back(cellOf(i, r));
    storage->appendIndex(std::move(index));
  }
  return makePtr<Table>(storage);
}

// Three indices of 300 items: texts of three values, numbers, texts of eleven values; every text its own object.
Ptr<Table> threeIndices() {
  return built("Source", {300, 300, 300}, [](std::size_t i, std::size_t r) {
    if (i == 1) return Cell(double(r));
    if (i == 0) return text(r % 3 == 0 ? "a" : r % 3 == 1 ? "b" : "z");
    return text(("t" + std::to_string(r % 11)).c_str());
  });
}

// New texts, as many as a write may have freed and more, so that memory a result should not read is made again.
void makeTexts(Ptr<Table> const& table) {
  for (int k = 0; k < 64; ++k) table->at(Str("Made"), npos) = text(("made " + std::to_string(k)).c_str());
}

using Operation = std::function<Status(Ptr<Table> const& source, Ptr<Table>& result)>;

struct Named {
  char const* name;
  Operation call;
};

// Every operation that hands back a new table, with arguments that make each share its source's cells where
// it can: the source as the other table, keys and values the source holds.
std::vector<Named> operations() {
  Ptr<Table> const keys = make("Keys", {{text("K1"), text("Renamed")}, {text("K0")}, {text("K2")}});
  Ptr<Table> const values = make("F", {{text("K0"), text("a"), text("b"), text("c"), Cell(1.0)}});
  Ptr<Table> const sortKeys = make("S", {{text("K0"), text("K1")}});
  return {
      {"merge", [](auto const& s, auto& r) { return s->merge(s, r, true); }},
      {"fill", [](auto const& s, auto& r) { return s->fill(s, r, 3); }},
      {"append", [](auto const& s, auto& r) { return s->append(s, r, true, false); }},
      {"append unique", [](auto const& s, auto& r) { return s->append(s, r, false, true); }},
      {"overlay", [](auto const& s, auto& r) { return s->overlay(s, r, false, true, true); }},
      {"select", [=](auto const& s, auto& r) { return s->select(keys, r, false, false, false); }},
      {"select blanks", [=](auto const& s, auto& r) { return s->select(keys, r, true, false, false); }},
      {"select distinct", [=](auto const& s, auto& r) { return s->select(keys, r, false, true, false); }},
      {"select not in", [=](auto const& s, auto& r) { return s->select(keys, r, false, false, true); }},
      {"filter", [=](auto const& s, auto& r) { return s->filter(values, r, false, false); }},
      {"filter blanks", [=](auto const& s, auto& r) { return s->filter(values, r, true, false); }},
      {"filter not in",
       [=](auto const& s, auto& r) {
         Ptr<Table> once;
         Status status = s->filter(values, once, false, true);
         return status.ok() ? once->filter(values, r, false, true) : status;  // twice: a view of a view
       }},
      {"transpose", [](auto const& s, auto& r) { return s->transpose(r); }},
      {"sort", [=](auto const& s, auto& r) { return s->sort(sortKeys, r, true); }},
      {"sort descending", [=](auto const& s, auto& r) { return s->sort(sortKeys, r, false); }},
      {"compare", [](auto const& s, auto& r) { return s->compare(s->clone(), r, false); }},
      {"add",
       [](auto const& s, auto& r) {
         Ptr<Table> pattern;
         Status status = s->makeTemplate(s, pattern);
         return status.ok() ? s->operation(s, "+", pattern, r) : status;
       }},
      {"template", [](auto const& s, auto& r) { return s->makeTemplate(s, r); }},
      {"clone",
       [](auto const& s, auto& r) {
         r = s->clone();
         return Status();
       }},
  };
}

// Runs the operation; false when it refuses the tables (a refusal is no result to check).
bool run(Named const& operation, Ptr<Table> const& source, Ptr<Table>& result) {
  try {
    return operation.call(source, result).ok() && !result.isNull();
  } catch (Except const&) {
    return false;
  }
}

std::string shown(Table const& table) {
  std::ostringstream out;
  table.display(out, 0);
  return out.str();
}

}  // namespace

// The case that broke: a reference from the growing at(), an algebra call, then a write through it.
TEST(ResultIndependence, AWriteThroughAReferenceHeldAcrossTheCallLeavesEveryResult) {
  for (Named const& operation : operations()) {
    Ptr<Table> source = threeIndices();
    Cell& held = source->at(0, 5);
    Cell& other = source->at(2, 7);
    Ptr<Table> result;
    ASSERT_TRUE(run(operation, source, result)) << operation.name;
    std::vector<std::string> const before = cellsOf(result);
    std::string const display = shown(*result);

    held = Cell::ofText(Str("changed through a reference"));
    other = Cell(-1.0);
    source->at(1, 9) = text("changed through the API");
    makeTexts(source);
    EXPECT_EQ(cellsOf(result), before) << operation.name;
    EXPECT_EQ(shown(*result), display) << operation.name;

    // And the reverse: writes to the result leave the source.
    std::vector<std::string> const sourceBefore = cellsOf(source);
    Cell& inResult = result->at(0, 1);
    inResult = text("written in the result");
    result->at(0, 2) = Cell(7.0);
    EXPECT_EQ(cellsOf(source), sourceBefore) << operation.name;
  }
}

// A reference held past the table's growth elsewhere has ended by contract, yet reaches its index's items while
// they lie where they lay: a write through it may change its own table, never a result, and frees nothing a
// result reads.
TEST(ResultIndependence, AReferenceHeldPastAGrowthElsewhereChangesNoResult) {
  for (Named const& operation : operations()) {
    Ptr<Table> source = threeIndices();
    Cell& held = source->at(2, 150);
    source->at(Str("Elsewhere"), npos) = Cell(1.0);
    Ptr<Table> result;
    ASSERT_TRUE(run(operation, source, result)) << operation.name;
    std::vector<std::string> const before = cellsOf(result);

    held = Cell::ofText(Str("written through a reference held too long"));
    EXPECT_EQ(cellsOf(result), before) << operation.name;
    makeTexts(source);
    EXPECT_EQ(cellsOf(result), before) << operation.name;
  }
}

// Random tables (texts shared and unique, numbers, empties, errors, nested tables, ragged indices), each
// operation, then writes on both sides: before the change the results read their sources' slots in place.
TEST(ResultIndependence, RandomTablesAndWritesOnBothSides) {
  Ptr<Table> const nested = make("Nested", {{text("n"), Cell(1.0)}});
  for (unsigned seed : {1u, 2u, 3u, 5u, 8u, 13u, 21u, 34u, 55u, 89u}) {
    std::mt19937 random(seed);
    auto below = [&](std::size_t n) { return std::size_t(random() % n); };
    auto anyCell = [&]() -> Cell {
      switch (below(6)) {
        case 0: return text(("v" + std::to_string(below(4))).c_str());  // repeated, as the readers share them
        case 1: return text(("u" + std::to_string(random())).c_str());
        case 2: return Cell(double(below(1000)) / 4);
        case 3: return Cell();
        case 4: return Cell(Status::makeError("bad"));
        default: return Cell(nested);
      }
    };
    for (Named const& operation : operations()) {
      std::vector<std::size_t> lengths(1 + below(5));
      for (std::size_t& length : lengths) length = below(2) ? below(8) : 64 + below(300);
      Ptr<Table> source = built("Random", lengths, [&](std::size_t, std::size_t) { return anyCell(); });
      // A few references into the source's items, taken before the call.
      std::vector<Cell*> held;
      for (int k = 0; k < 3; ++k) {
        std::size_t const i = below(lengths.size());
        if (lengths[i] != 0) held.push_back(&source->at(i, 1 + below(lengths[i])));
      }
      Ptr<Table> result;
      if (!run(operation, source, result)) continue;
      std::vector<std::string> const before = cellsOf(result);

      for (Cell* cell : held) *cell = Cell::ofText(Str("held"));
      for (int k = 0; k < 8; ++k) source->at(below(lengths.size()), 1 + below(400)) = anyCell();
      makeTexts(source);
      ASSERT_EQ(cellsOf(result), before) << operation.name << ", seed " << seed;

      std::vector<std::string> const sourceNow = cellsOf(source);
      for (int k = 0; k < 8; ++k) result->at(below(result->indices() + 1), below(400)) = anyCell();
      makeTexts(result);
      ASSERT_EQ(cellsOf(source), sourceNow) << operation.name << ", seed " << seed;
    }
  }
}
