/*
 * Tests the result side of the bridge. getCallerDetails reports where the call came from: the
 * sheet id and packed cell address with the calling range's size, or "vba" and a counter for a
 * macro. createResultsMoniker turns that into handle keys. convertCellToXLOper and xlGridToResults
 * lay a table's cells into a host value, and xlGridToResultsOrHandle chooses between those values
 * and a stored handle. The default caller is Calc!B3. Each test switches caller with begin(...)
 * before its calls, because every result depends on the caller of the moment. Addresses pack row *
 * 100000 + column, so B3 is 3 * 100000 + 2 = 300002.
 */
#include "interfaces/xlbridge/XLResults.h"

#include "BridgeHost.h"
#include "dataservices/tabulary/StoreFactory.h"
#include "table/Cell.h"

using VX::Cell;
using VX::Ptr;
using VX::Status;
using VX::Str;
using VX::Table;
using xlhost::Caller;
using xlhost::Value;

namespace {

// The fixture adds only builders and readers; the host, caller and store come from BridgeHost and
// are set again for each test.
class XLResultsTest : public BridgeHost {
protected:
  // A table of indices x items, cell (g, k) holding g * 10 + k.
  static Ptr<Table> grid(std::size_t indices, std::size_t items, char const* name = "G") {
    // The name goes to the table itself, so handles made from it start with that name, as "Two::["
    // and "Inner::[" below.
    Ptr<Table> table = VX::makePtr<Table>(Str(name));
    // grid(2, 2) holds 0, 1 under index 0 and 10, 11 under index 1, so each expected array shows
    // where a cell landed.
    for (std::size_t g = 0; g < indices; ++g)
      for (std::size_t k = 0; k < items; ++k) table->at(g, k) = Cell(double(g * 10 + k));
    return table;
  }
  // The id is widened here and cast to int by the callers, to match how the sheet id is written
  // into a handle: an id whose low 32 bits are all set shows as "-1".
  std::int64_t sheetNumber(char const* sheet) { return std::int64_t(host.workbook().sheet(sheet).id); }
  // Counts every entry in the "xl" store, so a test can show that a result given as plain values
  // added nothing to it.
  static std::size_t stored() { return StoreFactory::get("xl")->map().size(); }
  // Keeps the text up to and including "::[TBL]", 7 characters, and drops the time after it, so
  // keys compare equal whatever the clock reads.
  static std::string keyOf(Value const& handle) { return handle.text().substr(0, handle.text().find("::[TBL]") + 7); }
};

// The outputs start at values the call must overwrite (address -1, sizes 9), so each expectation
// shows a value that was written.
TEST_F(XLResultsTest, CallerModes) {
  bool fromCell = false;
  Str sheet;
  std::int64_t address = -1;
  std::size_t columns = 9, rows = 9;
  EXPECT_TRUE(getCallerDetails(fromCell, sheet, address, columns, rows).ok());
  EXPECT_TRUE(fromCell);
  EXPECT_EQ(sheet, Str::asString(int(sheetNumber("Calc"))));
  EXPECT_EQ(address, 300002);  // B3
  EXPECT_EQ(columns, 1u);
  EXPECT_EQ(rows, 1u);

  // Id 2^33 - 1 keeps only its low 32 bits, which read as the int -1, hence the sheet text "-1"
  // below.
  host.workbook().sheet("Wide", 8589934591ull);  // low 32 bits all set
  begin(Caller::cell("Wide", "C30000:D30001"));
  getCallerDetails(fromCell, sheet, address, columns, rows).ignore();
  EXPECT_EQ(sheet, Str("-1"));
  // C30000 packs as 30000 * 100000 + 3 = 3000000003, past 32 bits, so the address is carried as a
  // 64-bit value.
  EXPECT_EQ(address, 3000000003LL);  // past 32 bits
  EXPECT_EQ(columns, 2u);
  EXPECT_EQ(rows, 2u);

  // A macro caller has no cell, so each call draws the next number from a counter; the two calls
  // below differ by exactly one.
  begin(Caller::macro());
  std::int64_t first = 0, second = 0;
  getCallerDetails(fromCell, sheet, first, columns, rows).ignore();
  getCallerDetails(fromCell, sheet, second, columns, rows).ignore();
  EXPECT_FALSE(fromCell);
  EXPECT_EQ(sheet, Str("vba"));
  EXPECT_GE(first, 1);
  EXPECT_EQ(second, first + 1);

  // When caller information fails, the sheet is cleared and the address set to 0 along with the
  // error text.
  begin(Caller::callerError());
  Status status = getCallerDetails(fromCell, sheet, address, columns, rows);
  EXPECT_EQ(status.text, Str("Caller Info not found"));
  EXPECT_EQ(sheet, Str());
  EXPECT_EQ(address, 0);

  // A caller that will not convert to a reference falls back to the macro path: sheet "vba" and
  // the next count after the last macro call.
  begin(Caller::notReference());
  status = getCallerDetails(fromCell, sheet, address, columns, rows);
  EXPECT_EQ(status.text, Str("Unable to convert caller cell to reference"));
  EXPECT_FALSE(fromCell);
  EXPECT_EQ(sheet, Str("vba"));
  EXPECT_EQ(address, second + 1);
}

// With no domain the sheet id becomes the domain; a given domain replaces only the sheet and keeps
// the caller's address 300002.
TEST_F(XLResultsTest, ResultsMonikersFromTheCaller) {
  XLMoniker handle;
  EXPECT_TRUE(createResultsMoniker("T", handle, "").ok());
  EXPECT_EQ(handle.moniker(false), Str("T::[") + Str::asString(int(sheetNumber("Calc"))) + "@300002]::[TBL]");
  EXPECT_TRUE(createResultsMoniker("T", handle, "Mine").ok());
  EXPECT_EQ(handle.moniker(false), Str("T::[Mine@300002]::[TBL]"));

  // A row past 21474 keeps one key on every recalculation.
  begin(Caller::cell("Calc", "A30000"));
  XLMoniker again1, again2;
  createResultsMoniker("R", again1, "").ignore();
  createResultsMoniker("R", again2, "").ignore();
  EXPECT_EQ(again1.moniker(false), again2.moniker(false));
  // A30000 packs to 30000 * 100000 + 1 = 3000000001; above row 21474 the number passes 2^31 - 1,
  // and it is still taken whole, so recalculation finds the same key.
  EXPECT_EQ(again1.number(), 3000000001LL);

  // Two macro calls never share a handle.
  begin(Caller::macro());
  XLMoniker m1, m2;
  createResultsMoniker("T", m1, "").ignore();
  createResultsMoniker("T", m2, "").ignore();
  EXPECT_EQ(m1.domain(), Str("vba"));
  EXPECT_EQ(m2.number(), m1.number() + 1);
}

// Dates given as day/month/year text come back as dd-Mmm-yyyy text, and an empty cell comes back
// as an empty string, not an empty value.
TEST_F(XLResultsTest, CellsToValues) {
  struct Case {
    Cell cell;
    Value value;
  } const cases[] = {
      {Cell(2.5), Value(2.5)},
      {Cell("text"), Value("text")},
      {Cell("05/03/2021"), Value("05-Mar-2021")},
      {Cell(), Value("")},
  };
  for (auto const& c : cases) {
    xlw::XlfOper out;
    EXPECT_TRUE(convertCellToXLOper(c.cell, out).ok());
    EXPECT_EQ(read(out), c.value) << c.value.literal();
  }
}

// The four positional arguments after the output are requested rows, requested columns, a flag
// that trims the result to the data, and the fill text; the final flag asks for the overflow
// warning.
TEST_F(XLResultsTest, ArraysFitFillAndCheck) {
  Ptr<Table const> table = grid(2, 2);
  xlw::XlfOper out;
  // natural: indices down the rows
  ASSERT_TRUE(xlGridToResults(table, true, out, 3, 2, false, "", "D", 1, false).ok());
  EXPECT_EQ(read(out), Value::array(3, 2, {0, 1, 10, 11, Value(), Value()}));
  // With the layout flag false, indices run across the columns, and the trim flag cuts the 3x2
  // request down to the 2x2 data.
  ASSERT_TRUE(xlGridToResults(table, false, out, 3, 2, true, "", "D", 1, false).ok());
  EXPECT_EQ(read(out), Value::array(2, 2, {0, 10, 1, 11}));
  ASSERT_TRUE(xlGridToResults(table, true, out, 2, 3, false, "-", "D", 1, false).ok());
  EXPECT_EQ(read(out), Value::array(2, 3, {0, 1, "-", 10, 11, "-"}));

  xlw::XlfOper untouched(arg("before"));
  // Three indices will not fit two rows; with the last flag true this is a warning, and the output
  // keeps what it held before.
  Status status = xlGridToResults(grid(3, 1), true, untouched, 2, 2, false, "", "D", 1, true);
  EXPECT_EQ(status.text, Str("Table data exceeds range supplied"));
  EXPECT_EQ(status.state, Status::warning);
  EXPECT_EQ(read(untouched), Value("before"));

  Ptr<Table const> empty = VX::makePtr<Table>(Str("E"));
  // An empty table with trimming gives a 0x0 array and a message; without trimming every requested
  // cell takes the fill text.
  status = xlGridToResults(empty, true, out, 2, 1, true, "x", "D", 1, false);
  EXPECT_EQ(status.text, Str("Table contains no data"));
  EXPECT_EQ(read(out), Value::array(0, 0, {}));
  EXPECT_TRUE(xlGridToResults(empty, true, out, 2, 1, false, "x", "D", 1, false).ok());
  EXPECT_EQ(read(out), Value::array(2, 1, {"x", "x"}));
}

// A default AnalyticDouble shows as "#NAN", and date-time text loses its time.
TEST_F(XLResultsTest, ElementKinds) {
  Ptr<Table> table = VX::makePtr<Table>(Str("K"));
  table->at(0, 0) = Cell(VX::AnalyticDouble());
  table->at(0, 1) = Cell("05/03/2021 14:30");
  table->at(0, 2) = Cell("plain");
  xlw::XlfOper out;
  ASSERT_TRUE(xlGridToResults(Ptr<Table const>(table), true, out, 1, 3, true, "", "D", 1, false).ok());
  EXPECT_EQ(read(out), Value::array(1, 3, {"#NAN", "05-Mar-2021", "plain"}));
}

// A nested table shown at the cell of (g, k) gets that cell's address code when the layout is not natural.
TEST_F(XLResultsTest, NestedTablesAreStoredUnderTheShowingCellsCode) {
  // With the layout flag false, cell (g, k) lands at sheet row g + 3 and column k + 2 of the B3:C4
  // caller, so (1, 1) is C4, packed as 400003, and the inner table's key is built from that cell.
  Ptr<Table> inner = grid(1, 2, "Inner");
  Ptr<Table> outer = grid(2, 2, "Outer");
  outer->at(1, 1) = Cell(inner);
  begin(Caller::cell("Calc", "B3:C4"));
  xlw::XlfOper out;
  ASSERT_TRUE(xlGridToResultsOrHandle(outer, false, arg("Outer"), out, false, "", false).ok());
  Value shown = read(out);
  ASSERT_EQ(shown.rows(), 2);
  // (g 1, k 1) sits in row 1 + 3, column 1 + 2 of the sheet: C4.
  Str sheet = Str::asString(int(sheetNumber("Calc")));
  EXPECT_EQ(keyOf(shown.at(1, 1)), "Inner::[" + sheet.str() + "@400003]::[TBL]");
  Ptr<Table> found;
  ASSERT_TRUE(XLGridStore::get()->find(XLMoniker(Str(shown.at(1, 1).text()), "", 0), found).ok());
  EXPECT_EQ(found.get(), inner.get());
}

// A 1x1 result in one calling cell is written as its value and adds nothing to the store; a 1x2
// result is stored and only the handle returned.
TEST_F(XLResultsTest, ValuesOrHandle) {
  // A one-by-one table in one cell is its value; a larger one a handle to the table itself.
  xlw::XlfOper out;
  ASSERT_TRUE(xlGridToResultsOrHandle(grid(1, 1), true, arg("One"), out, false, "", false).ok());
  EXPECT_EQ(read(out), Value::array(1, 1, {0}));
  EXPECT_EQ(stored(), 0u);

  Ptr<Table> two = grid(1, 2, "Two");
  ASSERT_TRUE(xlGridToResultsOrHandle(two, true, arg("Two"), out, false, "", false).ok());
  Value handle = read(out);
  Str sheet = Str::asString(int(sheetNumber("Calc")));
  EXPECT_EQ(keyOf(handle), "Two::[" + sheet.str() + "@300002]::[TBL]");
  Ptr<Table> found;
  ASSERT_TRUE(XLGridStore::get()->find(XLMoniker(Str(handle.text()), "", 0), found).ok());
  EXPECT_EQ(found.get(), two.get());

  // The cloned form stores a copy.
  ASSERT_TRUE(xlGridClonedToResultsOrHandle(two, true, arg("Two"), out, false, "", false).ok());
  ASSERT_TRUE(XLGridStore::get()->find(XLMoniker(Str(read(out).text()), "", 0), found).ok());
  EXPECT_NE(found.get(), two.get());
  EXPECT_EQ(found->name(), Str("Two"));

  // force writes values even into one cell; several calling cells take values.
  ASSERT_TRUE(xlGridToResultsOrHandle(two, true, arg("Two"), out, true, "", true).ok());
  EXPECT_EQ(read(out), Value::array(1, 2, {0, 1}));
  begin(Caller::cell("Calc", "A1:C1"));
  xlw::XlfOper wide;  // a new call: the previous call's values are gone
  ASSERT_TRUE(xlGridToResultsOrHandle(two, true, arg("Two"), wide, false, "", false).ok());
  EXPECT_EQ(read(wide), Value::array(1, 3, {0, 1, Value()}));

  // A macro caller always gets a handle, from the caller counter.
  begin(Caller::macro());
  xlw::XlfOper handleOut;
  ASSERT_TRUE(xlGridToResultsOrHandle(grid(1, 1), true, arg("M"), handleOut, false, "", false).ok());
  EXPECT_EQ(read(handleOut).text().substr(0, 8), "M::[vba@");

  // A null table is refused before any caller or store work.
  EXPECT_EQ(xlGridToResultsOrHandle(Ptr<Table>(), true, arg("M"), handleOut, false, "", false).text,
            Str("No results table specified"));
}

}  // namespace
