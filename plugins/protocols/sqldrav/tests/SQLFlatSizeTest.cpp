// Single-table saves of large tables, through the loaded plug-ins against the project's driver, in a program of
// their own: a small file whose rows would fill the database is refused before its first row, and a table of a
// million rows by twenty columns saves and loads back.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "plugins/endpoints/sqlendpoint/rev-1/tests/OdbcTestData.h"
#include "stream/Stream.h"
#include "table/testing/AddressLimit.h"

namespace VX {
namespace {

using namespace odbctest;
using VX::testing::sanitized;

constexpr std::size_t Columns = 20;

std::string column(std::size_t j) { return "c" + std::to_string(j); }

struct SQLFlatSize : ::testing::Test {
  static void SetUpTestSuite() {
    source();
    std::string columns;
    for (std::size_t j = 0; j < Columns; ++j) columns += (j ? ", [" : "[") + column(j) + "] nvarchar(50)";
    source().run("create table [Arena]..[Wide] (" + columns + ")");
  }
  Stream flat{Str("Arena"), Str("VxTest"), Str("SQLFlat"), Str("Odbc"), 1, 1};

  // The genre holds one row of its own, "old" in every column.
  static void holdOneRow() {
    std::string values;
    for (std::size_t j = 0; j < Columns; ++j) values += j ? ", 'old'" : "'old'";
    source().run("delete from [Arena]..[Wide]");
    source().run("insert into [Arena]..[Wide] values (" + values + ")");
  }
  // The rows of the genre whose first column holds value.
  Ptr<Table> rows(char const* value) {
    std::string const name = std::string(value) + "[c0]";
    Ptr<Table> request = attributes(categories({}), "Wide", name.c_str()), result;
    Status status = flat.load(request, result);
    EXPECT_TRUE(status.ok()) << status.text;
    return result;
  }
};

// A plain-text file of some 500 bytes, twenty keys and one cell 16,000,000 items down, loads; saved to a genre of
// twenty columns it would write 16,000,000 rows of NULLs: refused before the first, the genre as it was.
TEST_F(SQLFlatSize, AFewCellsFarDownAreRefusedBeforeTheFirstRow) {
  if (sanitized()) GTEST_SKIP() << "a table of 16,000,000 items, slow under the sanitizers";
  std::string file = "TableProtocol PlainText 2\r\nAttributes\r\nAttributes End\r\nData\r\nTable TBL##1 Name Far\r\n";
  file += "Row 16000000: Col 0 - x\r\n";
  for (std::size_t j = 0; j < Columns; ++j) file += "Row 0: Col " + std::to_string(j) + " - " + column(j) + "\r\n";
  file += "End\r\nData End\r\n";
  EXPECT_LT(file.size(), 600u);
  std::string const folder = (std::filesystem::path(source().folder()) / "plain").string();
  std::filesystem::create_directories(folder + "/Files/Far");
  std::ofstream(folder + "/Files/Far/Far.tbl", std::ios::binary) << file;
  Stream plain(Str("Plain"), Str(folder), Str("PlainText"), Str("Folder"), 1, 2);
  Ptr<Table> request = attributes(categories({{"Desk", Cell("Far")}}), "Files", "Far"), far;
  Status status = plain.load(request, far);
  ASSERT_TRUE(status.ok()) << status.text;
  ASSERT_EQ(far->items(), 16000001u);
  ASSERT_EQ(far->indices(), Columns);

  holdOneRow();
  status = flat.save(far, attributes(categories({}), "Wide", "x[c0]"));
  EXPECT_EQ(status.text.str(),
            "The table cannot be saved: it would write 320000000 cells, more than the 67108864 a save in this form "
            "holds, from a table holding 21 cells");
  EXPECT_EQ(rows("old")->items(), 2u);
  EXPECT_EQ(rows("x")->items(), 1u);
}

// A million rows of twenty columns, every value present: 20,000,000 values, well within the bound, save and load
// back whole. The first column holds one shared text, the others numbers.
TEST_F(SQLFlatSize, AMillionRowsOfTwentyColumnsSaveAndLoadBack) {
  std::size_t const items = sanitized() ? 5000 : 1000000;
  auto value = [](std::size_t j, std::size_t i) { return double(i * Columns + j) / 4; };
  Ptr<Table> data = makePtr<Table>(Str("Million"));
  Cell const all(Str("all"));
  for (std::size_t j = 0; j < Columns; ++j) {
    data->at(j, 0, Cell(Str(column(j))));
    for (std::size_t i = 1; i <= items; ++i) data->at(j, i, j == 0 ? all : Cell(value(j, i)));
  }
  holdOneRow();
  auto const start = std::chrono::steady_clock::now();
  Status status = flat.save(data, attributes(categories({}), "Wide", "all[c0]"));
  ASSERT_TRUE(status.ok()) << status.text;
  auto const saved = std::chrono::steady_clock::now();
  data.reset();
  Ptr<Table> back = rows("all");
  auto const loaded = std::chrono::steady_clock::now();
  ASSERT_FALSE(back.isNull());
  ASSERT_EQ(back->items(), items + 1);
  ASSERT_EQ(back->indices(), Columns);
  // A save without categories replaces the genre's rows.
  EXPECT_EQ(rows("old")->items(), 1u);
  std::size_t wrong = 0;
  for (std::size_t j = 1; j < Columns; ++j) {
    if (text(back->get(j, 0)).str() != column(j)) ++wrong;
    for (std::size_t i = 1; i <= items; i += 997) {
      double stored = -1;
      back->get(j, i).get(stored).ignore();
      if (stored != value(j, i)) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0u);
  auto seconds = [](auto from, auto to) { return std::chrono::duration<double>(to - from).count(); };
  std::printf("%zu rows of %zu columns: saved in %.1f s, loaded in %.1f s\n", items, Columns, seconds(start, saved),
              seconds(saved, loaded));
}

}  // namespace
}  // namespace VX
