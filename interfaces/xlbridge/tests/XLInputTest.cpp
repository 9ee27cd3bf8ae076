#include "interfaces/xlbridge/XLInput.h"

#include <cstdint>
#include <string>
#include <vector>

#include "BridgeHost.h"
#include "table/Cell.h"

using VX::Cell;
using VX::Ptr;
using VX::Status;
using VX::Str;
using VX::Table;
using xlhost::Value;

namespace {

class XLInputTest : public BridgeHost {
protected:
  void SetUp() override {
    BridgeHost::SetUp();
    store = XLGridStore::get();
    stored = VX::makePtr<Table>(Str("Stored"));
    store->add(XLMoniker("Stored", "S", 1), stored).ignore();
  }
  // Reads input into a new table named "In".
  Status input(Value const& in, bool column = true, bool allow1x1 = false, bool notifyWhenFull = false) {
    table.reset();
    moniker = XLMoniker("In", "", 0);
    return xlInputToTable(arg(in), store, column, table, moniker, allow1x1, notifyWhenFull);
  }
  Str text(std::size_t index, std::size_t item) const {
    Str out;
    table->at(index, item).get(out, 0).ignore();
    return out;
  }
  Str orientation() const {
    Cell value;
    table->getAttribute("Presentation/Orientation", value).ignore();
    Str out;
    value.get(out).ignore();
    return out;
  }

  Ptr<XLGridStore> store;
  Ptr<Table> stored, table;
  XLMoniker moniker;
  Value const handle = "Stored::[S@1]::[TBL]09:00:00";
};

TEST_F(XLInputTest, ArrayElementsBecomeCells) {
  ASSERT_TRUE(input(Value::array(2, 2, {1, true, handle, Value()})).ok());
  EXPECT_EQ(table->name(), Str("In"));
  ASSERT_EQ(table->indices(), 2u);
  EXPECT_EQ(text(0, 0), Str("1"));
  Ptr<Table> nested;
  ASSERT_TRUE(table->at(0, 1).get(nested).ok());
  EXPECT_EQ(nested.get(), stored.get());  // shared, not copied
  EXPECT_EQ(table->at(1, 0).isA(), VX::NumericCell);
  EXPECT_EQ(text(1, 0), Str("1"));
  EXPECT_TRUE(table->at(1, 1).empty());
  EXPECT_EQ(orientation(), Str("Column"));

  ASSERT_TRUE(input(Value::array(1, 3, {"key", false, "[Empty]"}), false).ok());
  ASSERT_EQ(table->indices(), 1u);
  EXPECT_EQ(text(0, 0), Str("key"));
  EXPECT_EQ(text(0, 1), Str("0"));
  EXPECT_EQ(table->items(), 2u);  // "[Empty]" is an empty cell, not written
  EXPECT_EQ(orientation(), Str("Row"));
}

TEST_F(XLInputTest, RefusalsAndStops) {
  struct Case {
    Value in;
    bool allow1x1;
    char const* message;
  } const cases[] = {
      {"single", false, "1x1 array cannot be specified as TBL data in this context"},
      {Value::array(0, 0, {}), true, "no data specified"},
      {Value::error(7), true, "Error - division by zero detected "},
      {Value::array(1, 2, {Value::error(36), "kept"}), true, "Excel reported error 36 processing range"},
      {Value::array(1, 2, {Value::error(23), "kept"}), true,
       "Excel reported error 23 processing range - columns beyond 'IU' cannot be referenced in this version"},
      {Value::array(1, 2, {"Nope::[S@2]::[TBL]", "kept"}), true, "Failed to find Table 'Nope' from Handle "},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.in.literal());
    Status status = input(c.in, true, c.allow1x1);
    EXPECT_EQ(status.text, Str(c.message));
    EXPECT_EQ(status.state, Status::error);
    if (!table.isNull() && table->indices() == 2) {
      EXPECT_EQ(text(1, 0), Str("kept"));  // what was read stays
    }
  }
  ASSERT_TRUE(input("single", true, true).ok());
  EXPECT_EQ(text(0, 0), Str("single"));
}

TEST_F(XLInputTest, RangesReadCellByCell) {
  host.put("Data", "A1", {{1.5, "two", true}, {Value::error(42), Value(), handle}, {"#Err: bad", 7, "last"}});
  ASSERT_TRUE(input(ref("Data", "A1:C3"), false).ok());
  ASSERT_EQ(table->indices(), 3u);
  EXPECT_EQ(text(0, 0), Str("1.5"));
  EXPECT_EQ(text(0, 1), Str("two"));
  EXPECT_EQ(text(0, 2), Str("TRUE"));
  EXPECT_TRUE(table->at(1, 0).empty());  // the #N/A cell is skipped
  EXPECT_TRUE(table->at(1, 1).empty());
  Ptr<Table> nested;
  ASSERT_TRUE(table->at(1, 2).get(nested).ok());
  EXPECT_EQ(nested.get(), stored.get());
  EXPECT_EQ(table->at(2, 0).isA(), VX::ErrorCell);
  EXPECT_EQ(table->at(2, 1).isA(), VX::NumericCell);

  host.put("Data", "E1", {{1}});
  EXPECT_EQ(input(ref("Data", "E1")).text, Str("1x1 array cannot be specified as TBL data in this context"));
  ASSERT_TRUE(input(ref("Data", "E1"), true, true).ok());
  EXPECT_EQ(text(0, 0), Str("1"));

  EXPECT_EQ(input(ref("Data", "G1:H5")).text, Str("No data found"));  // nothing there
  host.put("Data", "G1", {{"#Err: one"}, {"#Err: two"}});
  Status errorsOnly = input(ref("Data", "G1:G2"));
  EXPECT_EQ(errorsOnly.text, Str("No data found"));
  EXPECT_EQ(table->at(0, 1).isA(), VX::ErrorCell);  // written all the same
}

TEST_F(XLInputTest, LargeRangesReadInStripsOfOneColumn) {
  // Past one block of the host's values the range comes in strips of one column: the cells on either side of a
  // strip's seam and the last one all arrive, and the boundary check still sees the last column first.
  host.put("Data", "J65536", {{"above", 0.1 + 0.2}, {true, "below"}});
  host.put("Data", "K70000", {{"last"}});
  ASSERT_TRUE(input(ref("Data", "J1:K70000")).ok());
  EXPECT_EQ(text(0, 65535), Str("above"));
  EXPECT_EQ(text(1, 65535), Str("0.3"));
  EXPECT_EQ(text(0, 65536), Str("TRUE"));
  EXPECT_EQ(text(1, 65536), Str("below"));
  EXPECT_EQ(text(1, 69999), Str("last"));
  EXPECT_TRUE(table->at(0, 69999).empty());
  EXPECT_EQ(input(ref("Data", "J1:K70000"), true, false, true).text, Str("Input Range filled to boundary"));
  EXPECT_TRUE(table->at(0, 65535).empty());  // column J was never reached
}

TEST_F(XLInputTest, NotifyWhenFullStopsAtTheBoundary) {
  // Visited from C3 back to A1: the handle in C3 does not stop the read, "edge" in A3 does.
  host.put("Data", "A1", {{"top-a", "top", Value()}, {"mid-a", "mid", Value()}, {"edge", Value(), handle}});
  Status status = input(ref("Data", "A1:C3"), false, false, true);
  EXPECT_EQ(status.text, Str("Input Range filled to boundary"));
  EXPECT_EQ(status.state, Status::warning);
  EXPECT_EQ(text(0, 1), Str("top"));
  EXPECT_EQ(text(1, 1), Str("mid"));
  EXPECT_TRUE(table->at(0, 0).empty());  // column A was never reached
  EXPECT_FALSE(table->at(2, 2).empty());
  EXPECT_TRUE(input(ref("Data", "A1:C3"), false, false, false).ok());
}

TEST_F(XLInputTest, AnUnnamedReadGetsTheCallersHandle) {
  table.reset();
  XLMoniker unnamed;
  ASSERT_TRUE(xlInputToTable(arg(Value::array(1, 2, {1, 2})), store, true, table, unnamed, false, false).ok());
  EXPECT_EQ(unnamed.moniker(false),
            Str("::[") + Str::asString(int(host.workbook().sheet("Calc").id)) + "@300002]::[TBL]");
}

// A range is read without handing out a reference to a cell, so the table's results take its cells as they take
// a loaded table's: Select shares the index whole, Sort copies its cells without a share of each value. A
// reference handed out afterwards lends the index until its cells move.
TEST_F(XLInputTest, ARangeReadIsSharedUntilAReferenceIsHandedOut) {
  std::vector<std::vector<Value>> rows{{"K", "V"}};
  for (int r = 1; r <= 100; ++r) rows.push_back({100 - r, "v" + std::to_string(r)});
  host.put("Data", "A1", rows);
  ASSERT_TRUE(input(ref("Data", "A1:B101")).ok());
  Table const& read = *table;
  auto keys = [](char const* key) {
    Ptr<Table> made = VX::makePtr<Table>(Str("Keys"));
    made->store(0, 0, Cell(key));
    return made;
  };
  Ptr<Table> const selection = keys("V"), order = keys("K");
  Ptr<Table> selected, sorted;
  // Whether a Select of V shares the table's cells.
  auto selectShares = [&] {
    EXPECT_TRUE(table->select(selection, selected, false, false, false).ok());
    return &static_cast<Table const&>(*selected).at(0, 1) == &read.at(1, 1);
  };
  // The shares of the value of V's item 1 that a Sort adds: none when it takes the cells as they are.
  auto sortCounts = [&] {
    std::uint32_t const before = read.at(1, 1).implementationShare().useCount();
    EXPECT_TRUE(table->sort(order, sorted, true).ok());
    return read.at(1, 1).implementationShare().useCount() - before;
  };
  auto shown = [](Ptr<Table> const& from, std::size_t index, std::size_t item) {
    return static_cast<Table const&>(*from).at(index, item).text();
  };

  EXPECT_TRUE(selectShares());
  EXPECT_EQ(sortCounts(), 0u);

  // Written through after the calls, a reference reaches neither result.
  Cell& written = table->at(1, 1);
  written = Cell("w1");
  EXPECT_FALSE(selectShares());
  EXPECT_EQ(sortCounts(), 1u);
  written = Cell("w2");
  EXPECT_EQ(shown(selected, 0, 1), Str("w1"));
  EXPECT_EQ(shown(sorted, 1, 100), Str("w1"));  // K 99, the last in ascending order

  // Once the index outgrows its room its cells move, out of the reference's reach: the results share again.
  table->store(1, 1000, Cell("far"));
  EXPECT_TRUE(selectShares());
  EXPECT_EQ(sortCounts(), 0u);
  EXPECT_EQ(shown(selected, 0, 1), Str("w2"));
  EXPECT_EQ(shown(selected, 0, 1000), Str("far"));
}

TEST_F(XLInputTest, HandlesOrInlineData) {
  Ptr<Table> out;
  XLMoniker read;
  ASSERT_TRUE(xlHandleToTable(arg(handle), store, out, read, false).ok());
  EXPECT_EQ(out.get(), stored.get());

  Ptr<Table> missingTable;
  XLMoniker gone;
  EXPECT_EQ(xlHandleToTable(arg("Gone::[S@5]::[TBL]"), store, missingTable, gone, false).text,
            Str("Gone::[S@5]::[TBL] Not Found"));

  Ptr<Table> inline1;
  XLMoniker named;
  ASSERT_TRUE(xlHandleToTable(arg(Value::array(1, 2, {"Name", 4})), store, inline1, named, false).ok());
  EXPECT_EQ(inline1->name(), Str("Name"));
  EXPECT_EQ(inline1->indices(), 2u);

  Ptr<Table> tagged;
  XLMoniker tag;
  ASSERT_TRUE(xlHandleToTable(arg(Value::array(2, 1, {"", 4})), store, tagged, tag, false).ok());
  EXPECT_EQ(tagged->name(), Str("tag"));

  Ptr<Table> refused;
  XLMoniker none;
  EXPECT_EQ(xlHandleToTable(arg(Value::missing()), store, refused, none, true).text, Str("Missing parameter"));
  EXPECT_EQ(xlHandleToTable(arg(Value::error(7)), store, refused, none, true).text, Str("input is Excel error"));
}

}  // namespace
