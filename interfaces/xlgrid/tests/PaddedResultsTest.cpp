// Tables that hold little and span much, put into the add-in's store as a load would, and shown, turned and copied
// through the real add-in in a process of its own under a limit on the address space: each call answers a result
// or a clear refusal, never running out of memory. A range shows only the cells it holds, so only those are made.
#include "dataservices/tabulary/StoreFactory.h"
#include "interfaces/xlgrid/tests/AddinFixture.h"
#include "table/Cell.h"
#include "table/Table.h"
#include "table/testing/AddressLimit.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

using namespace xlhost;
using VX::testing::AddressLimit;

namespace {

// Keeps the core library loaded across the add-in's unloads, as the spreadsheet process keeps what it loaded.
VX::Cell const pinsTheCore;

class PaddedResults : public AddinFixture {
protected:
  // A key "K" at index keyIndex and a text "x" at item far of index 0, stored under a handle of name.
  static std::string put(std::string const& name, std::size_t keyIndex, std::size_t far) {
    VX::Ptr<VX::Table> table = VX::makePtr<VX::Table>(VX::Str(name));
    table->store(keyIndex, 0, VX::Cell(VX::Str("K")));
    table->store(0, far, VX::Cell(VX::Str("x")));
    table->store(0, 1, VX::Cell(2.0));
    std::string const handle = name + "::[1@100001]::[TBL]";
    StoreFactory::get("xl")->add(VX::Str(handle), table).ignore();
    return handle;
  }
  static void drop(std::string const& handle) { StoreFactory::get("xl")->remove(VX::Str(handle)).ignore(); }
  // The handle a call answered into one cell (its text up to the type, before the time it was made).
  static std::string handleOf(Value const& answer) {
    std::string const text = answer.text();
    std::size_t const type = text.find("::[TBL]");
    return type == std::string::npos ? text : text.substr(0, type + 7);
  }
  // The table stored under the handle a call answered; null when none is.
  static VX::Ptr<VX::Table> stored(Value const& answer) {
    VX::Ptr<VX::Table> table;
    StoreFactory::get("xl")->find(VX::Str(handleOf(answer)), table).ignore();
    return table;
  }
};

bool outOfMemory(Value const& shown) { return shown.literal().find("Out of memory") != std::string::npos; }

// The 140-byte file's table (exactly 2^26 places from a few cells) and the 145-byte file's (4.2 * 10^12 places).
TEST_F(PaddedResults, EachCallAnswersAResultOrARefusal) {
  struct Case {
    char const* name;
    std::size_t keyIndex, far;
    bool turns;  // whether its transpose is within the bound
  } const cases[] = {{"Square", 4095, 16383, true}, {"Far", 262000, 16000000, false}};
  for (Case const& c : cases) {
    std::string const handle = put(c.name, c.keyIndex, c.far);
    AddressLimit limit(std::size_t(3) << 30);
    // A 4 x 5 range shows the first items of the first indices (an index a column), and only they are made.
    Value shown = host.call("VXTable_Get", {handle}, Caller::cell("Calc", "A1:E4"));
    ASSERT_TRUE(shown.is(Value::Kind::Multi)) << c.name << " " << shown.literal();
    EXPECT_EQ(shown.rows(), 4);
    EXPECT_EQ(shown.at(1, 0), Value(2)) << c.name;
    // A macro has no range: the whole table as an array is refused, named with its shape and the bound.
    Value whole = host.call("VXTable_Get", {handle}, Caller::macro());
    EXPECT_EQ(whole.text(), std::string("#Err - Failed to find table : Table '") + c.name + "' of " +
                                std::to_string(c.keyIndex + 1) + " indices, the longest holding " +
                                std::to_string(c.far + 1) + " items, would make an array of " +
                                std::to_string(c.far + 1) + " x " + std::to_string(c.keyIndex + 1) +
                                " values; an array result holds at most 16777216")
        << whole.literal();
    Value turned = host.call("VXTable_Transpose", {"T", handle}, Caller::cell("Calc", "G1"));
    EXPECT_FALSE(outOfMemory(turned)) << turned.literal();
    EXPECT_EQ(turned.text().rfind("#Err", 0) == 0, !c.turns) << turned.literal();
    host.call("VXTable_Sweep", {"1"}, Caller::cell("Calc", "H1"));
    drop(handle);
  }
}

// A sheet of one column of 1,000,000 rows beside 100 columns of one item, as a load of its plain-text file makes
// it: sorted by the long column, turned, appended to itself, merged with a one-row range and added to itself, each
// into one cell, answers a handle to the padded result.
TEST_F(PaddedResults, TheSparseSheetIsSortedTurnedAppendedAndMerged) {
  if (VX::testing::sanitized()) GTEST_SKIP() << "results of gigabytes";
  std::size_t const rows = 1000000, shorts = 100;
  VX::Ptr<VX::Table> sheet = VX::makePtr<VX::Table>(VX::Str("Sparse"));
  sheet->store(0, 0, VX::Cell(VX::Str("Long")));
  for (std::size_t r = 1; r <= rows; ++r) sheet->store(0, r, VX::Cell(double(rows + 1 - r)));
  for (std::size_t i = 1; i <= shorts; ++i) {
    sheet->store(i, 0, VX::Cell(VX::Str("S" + std::to_string(i))));
    sheet->store(i, 1, VX::Cell(VX::Str("v" + std::to_string(i))));
  }
  std::string const handle = "Sparse::[1@100001]::[TBL]";
  StoreFactory::get("xl")->add(VX::Str(handle), sheet).ignore();
  auto text = [](VX::Ptr<VX::Table> const& t, std::size_t i, std::size_t j) { return t->at(i, j).text().str(); };

  // Descending values: ascending order reverses the rows, and each short column's item goes to the last row.
  Value sorted =
      host.call("VXTable_Sort", {"Sorted", handle, Value::array(1, 1, {"Long"})}, Caller::cell("Calc", "A1"));
  VX::Ptr<VX::Table> result = stored(sorted);
  ASSERT_FALSE(result.isNull()) << sorted.literal();
  EXPECT_EQ(result->indices(), shorts + 1);
  EXPECT_EQ(result->items(), rows + 1);
  EXPECT_EQ(result->at(0, 1).number().get(), 1.0);
  EXPECT_EQ(text(result, 50, rows), "v50");
  EXPECT_TRUE(result->at(50, 1).empty());
  drop(handleOf(sorted));

  Value turned = host.call("VXTable_Transpose", {"Turned", handle}, Caller::cell("Calc", "B1"));
  result = stored(turned);
  ASSERT_FALSE(result.isNull()) << turned.literal();
  EXPECT_EQ(result->indices(), rows + 1);
  EXPECT_EQ(result->items(), shorts + 1);
  EXPECT_EQ(text(result, 1, 50), "v50");
  EXPECT_EQ(result->at(rows, 0).number().get(), 1.0);
  drop(handleOf(turned));

  Value appended = host.call("VXTable_Append", {"Both", handle, handle}, Caller::cell("Calc", "C1"));
  result = stored(appended);
  ASSERT_FALSE(result.isNull()) << appended.literal();
  EXPECT_EQ(result->indices(), shorts + 1);
  EXPECT_EQ(result->items(), 2 * rows + 1);
  EXPECT_EQ(text(result, 50, rows + 1), "v50");
  EXPECT_EQ(result->at(0, 2 * rows).number().get(), 1.0);
  drop(handleOf(appended));

  Value merged =
      host.call("VXTable_Merge", {"Joined", handle, Value::array(2, 1, {"New", "n"})}, Caller::cell("Calc", "D1"));
  result = stored(merged);
  ASSERT_FALSE(result.isNull()) << merged.literal();
  EXPECT_EQ(result->indices(), shorts + 2);
  EXPECT_EQ(result->items(), rows + 1);
  EXPECT_EQ(text(result, shorts + 1, 1), "n");
  EXPECT_EQ(text(result, 7, 1), "v7");
  drop(handleOf(merged));

  // Cell-wise, the sheet to itself: the long column's numbers added, every place of the padded operands kept.
  Value added = host.call("VXTable_Add", {"Sum", handle, handle}, Caller::cell("Calc", "E1"));
  result = stored(added);
  ASSERT_FALSE(result.isNull()) << added.literal();
  EXPECT_EQ(result->indices(), shorts + 1);
  EXPECT_EQ(result->items(), rows + 1);
  EXPECT_EQ(result->at(0, 1).number().get(), 2.0 * rows);
  drop(handleOf(added));
  drop(handle);
}

}  // namespace
