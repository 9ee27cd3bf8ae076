// Nested-table loads of large tables and of rows that claim far items, through the loaded plug-ins against the
// project's driver, in a program of their own: a few stored rows cannot make a load allocate without bound, a
// table of many indices loads in time linear in its rows, and a large table loads in about the memory its
// plain-text load takes.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "plugins/endpoints/sqlendpoint/rev-1/tests/OdbcTestData.h"
#include "plugins/protocols/sqldravel/rev-1/SQLDravelProtocol.h"
#include "stream/Stream.h"
#include "table/testing/AddressLimit.h"

namespace VX {
namespace {

using namespace odbctest;
using VX::testing::AddressLimit;
using VX::testing::sanitized;

constexpr std::size_t Budget = SQLDravelProtocol::MaxUnreadCells;

struct SQLDravelSize : ::testing::Test {
  static void SetUpTestSuite() { source(); }
  Stream stream{Str("Arena"), Str("VxTest"), Str("SQLDravel"), Str("Odbc"), 1, 1};
  static inline int saves = 0;

  // Stores rows ("TableId, 'Tag', Item, 'Value', RelatedTableId, AttributeTableId") as a save of its own in
  // genre Far, as a database holding them would answer them; returns the save's name. The ids go down, clear of
  // those the database issues to saves, each the largest so far plus one.
  std::string store(std::vector<std::string> const& rows) {
    int const id = 900000 - ++saves;
    std::string const name = "Stored" + std::to_string(saves);
    source().run(
        "insert into [Arena]..[TableIndex] ([TableId], [Genre], [Categories], [Name], [Type], [Edition], "
        "[SaveNumber]) values  (" +
        std::to_string(id) + ", 'Far', '', '" + name + "', 'Dravels', 0, " + std::to_string(id) + ")");
    std::string values;
    for (std::string const& row : rows) values += (values.empty() ? "(" : ",(") + std::to_string(id) + ", " + row + ")";
    source().run(
        "insert into [Arena]..[TableData] ([DravelId], [TableId], [Tag], [Item], [Value], [RelatedTableId], "
        "[AttributeTableId]) values  " +
        values);
    return name;
  }

  Status load(std::string const& name, Ptr<Table>& result) {
    Ptr<Table> attrs = attributes(categories({}), "Far", name.c_str());
    return stream.load(attrs, result);
  }

  void SetUp() override {
    // The plug-ins are loaded before any limit is set.
    Ptr<Table> result;
    Status status = load(store({"1, 'Attributes', 1, 'T', 2, NULL", "2, 'a', 0, 'a', NULL, NULL"}), result);
    ASSERT_TRUE(status.ok()) << status.text;
  }
};

// A refused load hands back no table of the rows.
bool nothing(Ptr<Table> const& result) { return result.isNull() || result->items() == 0; }

std::string far(std::size_t item) { return "2, 'a', " + std::to_string(item) + ", 'x', NULL, NULL"; }

// One row naming an item a billion or more cells down would take gigabytes: refused before anything grows.
TEST_F(SQLDravelSize, AFarItemIsRefusedInLittleMemory) {
  if (sanitized()) GTEST_SKIP() << "no address-space limit under the sanitizers";
  for (std::size_t item : {std::size_t(1000000000), std::size_t(2147483647)}) {
    std::string const name = store({"1, 'Attributes', 1, 'T', 2, NULL", "2, 'a', 0, 'a', NULL, NULL", far(item)});
    Ptr<Table> result;
    Status status;
    {
      AddressLimit limit(std::size_t(64) << 20);
      ASSERT_TRUE(limit.holds());
      status = load(name, result);
    }
    EXPECT_EQ(status.text.str(), "Stored item number " + std::to_string(item) + " is out of bounds");
    EXPECT_TRUE(nothing(result));
  }
}

// Whether a statement still reads the arena's database: a checkpoint from a connection of its own, which must
// wait for every reader of the log to end, reports busy while one reads. The connection that saves shares the
// log with its own pending read, so only another connection tells.
std::string arenaFile() { return source().folder() + "/Arena.sqlite"; }

bool arenaRead() {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(arenaFile().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  sqlite3_stmt* checkpoint = nullptr;
  int busy = -1;
  if (sqlite3_prepare_v2(db, "PRAGMA wal_checkpoint(TRUNCATE)", -1, &checkpoint, nullptr) == SQLITE_OK &&
      sqlite3_step(checkpoint) == SQLITE_ROW)
    busy = sqlite3_column_int(checkpoint, 0);
  sqlite3_finalize(checkpoint);
  sqlite3_close(db);
  EXPECT_NE(busy, -1);
  return busy != 0;
}

// A load refused in the middle of the rows ends the statement that reads them: no reader holds the arena after
// it, the arena takes a save of the same table at once, and the save loads back.
TEST_F(SQLDravelSize, ALoadRefusedMidwayLeavesTheArenaFree) {
  std::vector<std::string> rows = {"1, 'Attributes', 1, 'T', 2, NULL", "2, 'a', 0, 'a', NULL, NULL"};
  for (std::size_t i = 1; i <= 3000; ++i) rows.push_back("2, 'a', " + std::to_string(i) + ", 'v', NULL, NULL");
  rows.push_back(far(std::size_t(1) << 30));
  for (std::size_t i = 1; i <= 3000; ++i) rows.push_back("2, 'b', " + std::to_string(i) + ", 'w', NULL, NULL");
  // Stored in batches, as one statement takes at most 1000 rows.
  std::string const name = store(std::vector<std::string>(rows.begin(), rows.begin() + 2));
  int const id = 900000 - saves;
  for (std::size_t from = 2; from < rows.size(); from += 1000) {
    std::string values;
    for (std::size_t k = from; k < std::min(rows.size(), from + 1000); ++k)
      values += (values.empty() ? "(" : ",(") + std::to_string(id) + ", " + rows[k] + ")";
    source().run(
        "insert into [Arena]..[TableData] ([DravelId], [TableId], [Tag], [Item], [Value], [RelatedTableId], "
        "[AttributeTableId]) values  " +
        values);
  }
  Ptr<Table> result;
  EXPECT_EQ(load(name, result).text.str(),
            "Stored item number " + std::to_string(std::size_t(1) << 30) + " is out of bounds");
  EXPECT_FALSE(arenaRead());
  Ptr<Table> data = makePtr<Table>(Str("Again"));
  data->at(Str("k"), 1) = Cell(Str("saved"));
  Status saved = stream.save(data, attributes(categories({}), "Far", name.c_str()));
  ASSERT_TRUE(saved.ok()) << saved.text;
  Ptr<Table> back;
  Status loaded = load(name, back);
  ASSERT_TRUE(loaded.ok()) << loaded.text;
  EXPECT_EQ(text(at(back, "k")).str(), "saved");
}

// A fetch that fails in the middle of the rows (a stored value of 64 MB, more than the memory left takes as wide
// text) fails the load with the driver's message, and its statement ends all the same: no reader holds the arena
// after it, though the statement stood on a row when the fetch failed.
TEST_F(SQLDravelSize, AFetchFailingMidwayLeavesTheArenaFree) {
  if (sanitized()) GTEST_SKIP() << "no address-space limit under the sanitizers";
  std::size_t const huge = std::size_t(64) << 20;
  std::string const name =
      store({"1, 'Attributes', 1, 'T', 2, NULL", "2, 'a', 0, 'a', NULL, NULL", "2, 'a', 1, 'v', NULL, NULL"});
  std::string const id = std::to_string(900000 - saves);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(arenaFile().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  std::string const insert = "insert into TableData (DravelId, TableId, Tag, Item, Value) values (" + id +
                             ", 2, 'a', 2, printf('%.*c', " + std::to_string(huge) + ", 'x'))";
  EXPECT_EQ(sqlite3_exec(db, insert.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
  // A row after it, written apart, so that the log holds frames a reader of the rows keeps.
  source().run(
      "insert into [Arena]..[TableData] ([DravelId], [TableId], [Tag], [Item], [Value], [RelatedTableId], "
      "[AttributeTableId]) values (" +
      id + ", 2, 'a', 3, 'w', NULL, NULL)");
  Ptr<Table> result;
  Status status;
  {
    // Room to fetch the row (the engine's copy of the value and the driver's), not to widen it besides.
    AddressLimit limit(huge * 7 / 2);
    ASSERT_TRUE(limit.holds());
    status = load(name, result);
  }
  EXPECT_NE(status.text.str().find("Memory allocation error"), std::string::npos) << status.text;
  EXPECT_TRUE(nothing(result));
  EXPECT_FALSE(arenaRead());
}

// A row may claim the empty cells before it in its index as far as the rows read allow, counted over all the
// tables of the load.
TEST_F(SQLDravelSize, ItemsAsFarAsTheRowsReadAllow) {
  std::vector<std::string> const head = {"1, 'Attributes', 1, 'T', 2, NULL", "2, 'a', 0, 'a', NULL, NULL"};
  auto oneFar = [&](std::size_t item) {
    std::vector<std::string> rows = head;
    rows.push_back(far(item));
    return rows;
  };
  // Two nested tables, each with one row further down than half the budget.
  auto twoFar = [](std::size_t first, std::size_t second) {
    return std::vector<std::string>{"1, 'Attributes', 1, 'T', 2, NULL",
                                    "2, 'k', 0, 'k', NULL, NULL",
                                    "2, 'k', 1, 'A', 3, NULL",
                                    "3, 'a', 0, 'a', NULL, NULL",
                                    "3, 'a', " + std::to_string(first) + ", 'x', NULL, NULL",
                                    "2, 'k', 2, 'B', 4, NULL",
                                    "4, 'b', 0, 'b', NULL, NULL",
                                    "4, 'b', " + std::to_string(second) + ", 'y', NULL, NULL"};
  };
  std::size_t const half = Budget / 2;
  struct Case {
    std::vector<std::string> rows;
    std::size_t refused;  // the item refused; 0: loads
  } const cases[] = {
      {oneFar(Budget), 0},
      {oneFar(Budget + 1), Budget + 1},
      {twoFar(half + 1, half), 0},
      {twoFar(half + 1, half + 1), half + 1},
  };
  for (Case const& c : cases) {
    Ptr<Table> result;
    Status status = load(store(c.rows), result);
    if (c.refused) {
      EXPECT_EQ(status.text.str(), "Stored item number " + std::to_string(c.refused) + " is out of bounds");
      EXPECT_TRUE(nothing(result));
      continue;
    }
    ASSERT_TRUE(status.ok()) << status.text;
    if (c.rows.size() == 3) {
      EXPECT_EQ(result->items(), Budget + 1);
      EXPECT_EQ(text(at(result, "a", Budget)).str(), "x");
      continue;
    }
    Ptr<Table> a, b;
    ASSERT_TRUE(at(result, "k", 1).get(a).ok());
    ASSERT_TRUE(at(result, "k", 2).get(b).ok());
    EXPECT_EQ(text(at(a, "a", half + 1)).str(), "x");
    EXPECT_EQ(text(at(b, "b", half)).str(), "y");
  }
}

// A load is bounded by what it builds, not by the places its tables span: a far item beside many one-key indices,
// as far as the rows read allow, loads in the memory its items take, whatever its indices times its width.
TEST_F(SQLDravelSize, AFarItemBesideManyIndicesLoadsWhateverPlacesItSpans) {
  auto tags = [&](std::size_t count, std::size_t item) {
    std::vector<std::string> rows = {"1, 'Attributes', 1, 'T', 2, NULL"};
    for (std::size_t i = 0; i < count; ++i)
      rows.push_back("2, 't" + std::to_string(i) + "', 0, 't" + std::to_string(i) + "', NULL, NULL");
    rows.push_back("2, 't0', " + std::to_string(item) + ", 'x', NULL, NULL");
    return rows;
  };
  // The far row claims every item of its index but the key: the rows before it, each a cell, leave room for it.
  struct Case {
    std::size_t indices, item;
  } const cases[] = {
      {5, Budget - 1},  // 2^26 places and more for 7 rows
      {257, Budget},    // past 2^32
  };
  for (Case const& c : cases) {
    if (sanitized() && c.indices > 5) continue;  // the same growth again, slow under the sanitizers
    SCOPED_TRACE(c.indices);
    std::string const name = store(tags(c.indices, c.item));
    Ptr<Table> result;
    Status status;
    {
      AddressLimit limit(std::size_t(512) << 20);
      status = load(name, result);
    }
    ASSERT_TRUE(status.ok()) << status.text;
    EXPECT_EQ(result->indices(), c.indices);
    EXPECT_EQ(result->items(), c.item + 1);
    EXPECT_EQ(text(at(result, "t0", c.item)).str(), "x");
    EXPECT_EQ(result->storage()->length(c.indices - 1), 1u);
  }
}

// The writer writes every cell of every index, empty ones too: a sparse table, nested tables and attributes
// included, comes back whole.
TEST_F(SQLDravelSize, ASparseTableRoundTrips) {
  std::size_t const farthest = 20000;
  Ptr<Table> inner = makePtr<Table>(Str("Inner"));
  inner->at(Str("i"), farthest) = Cell(Str("deep"));
  inner->setAttribute(Str("Note"), Cell(Str("n"))).ignore();
  Ptr<Table> data = makePtr<Table>(Str("Sparse"));
  data->at(Str("short"), 1) = Cell(1.0);
  data->at(Str("far"), farthest) = Cell(Str("end"));
  data->at(Str("nested"), 2) = Cell(inner);
  Ptr<Table> saveAttributes = attributes(categories({}), "Far", "Sparse");
  Status saved = stream.save(data, saveAttributes);
  ASSERT_TRUE(saved.ok()) << saved.text;
  Ptr<Table> result;
  Status loaded = load("Sparse", result);
  ASSERT_TRUE(loaded.ok()) << loaded.text;
  EXPECT_EQ(result->indices(), 3u);
  EXPECT_EQ(result->items(), farthest + 1);
  EXPECT_EQ(text(at(result, "short", 1)).str(), "1");
  EXPECT_EQ(text(at(result, "far", farthest)).str(), "end");
  Ptr<Table> innerBack;
  ASSERT_TRUE(at(result, "nested", 2).get(innerBack).ok());
  EXPECT_EQ(text(at(innerBack, "i", farthest)).str(), "deep");
  EXPECT_EQ(text(at(innerBack->getAttributes(), "Note")).str(), "n");
}

// A table of many indices (a transposed table of as many rows) round-trips, its keys numbers and texts; with a key
// repeated at its end, its save is refused, naming both indices, and writes nothing. A database that already holds
// a key stored twice (as earlier builds saved it) loads it into its first index, the later rows over the earlier.
TEST_F(SQLDravelSize, ATableOfManyIndicesRoundTrips) {
  std::size_t const count = 100000;
  auto key = [](std::size_t j) { return j % 2 ? Cell::ofText(Str("k" + std::to_string(j))) : Cell(double(j)); };
  Ptr<Table> data = makePtr<Table>(Str("Wide"));
  for (std::size_t j = 0; j < count; ++j) {
    data->at(j, 0, key(j));
    data->at(j, 1, Cell::ofText(Str("v" + std::to_string(j))));
  }
  Status saved = stream.save(data, attributes(categories({}), "Far", "Wide"));
  ASSERT_TRUE(saved.ok()) << saved.text;
  data->at(count, 0, key(0));
  data->at(count, 1, Cell::ofText(Str("again")));
  EXPECT_EQ(stream.save(data, attributes(categories({}), "Far", "Wide")).text.str(),
            "The table cannot be saved: index 100000 of table \"Wide\" repeats the key \"0\" of index 0, and a load "
            "would make the two one index");
  Ptr<Table> result;
  Status loaded = load("Wide", result);
  ASSERT_TRUE(loaded.ok()) << loaded.text;
  ASSERT_EQ(result->indices(), count);
  std::size_t wrong = 0;
  for (std::size_t j = 0; j < count; ++j) {
    Cell const& back = result->get(j, 0);
    if (!back.compare(key(j), false) || text(result->get(j, 1)).str() != "v" + std::to_string(j)) ++wrong;
  }
  EXPECT_EQ(wrong, 0u);

  std::string const stored =
      store({"1, 'Attributes', 1, 'Wide', 2, NULL", "2, '0', 0, '0', NULL, NULL", "2, '0', 1, 'v0', NULL, NULL",
             "2, 'k1', 0, 'k1', NULL, NULL", "2, 'k1', 1, 'v1', NULL, NULL", "2, '0', 0, '0', NULL, NULL",
             "2, '0', 1, 'again', NULL, NULL"});
  Ptr<Table> twice;
  loaded = load(stored, twice);
  ASSERT_TRUE(loaded.ok()) << loaded.text;
  ASSERT_EQ(twice->indices(), 2u);
  EXPECT_EQ(text(twice->get(0, 0)).str(), "0");
  EXPECT_EQ(text(twice->get(0, 1)).str(), "again");
  EXPECT_EQ(text(twice->get(1, 1)).str(), "v1");
}

// Stored rows that a load cannot place fail it, naming the row, where they were left out before: a nested table's
// rows before the row that names it, the head row stored again after the table's rows.
TEST_F(SQLDravelSize, RowsOutOfOrderAreRefused) {
  std::string const head = "1, 'Attributes', 1, 'T', 2, NULL";
  struct Case {
    std::vector<std::string> rows;
    char const* refusal;
  } const cases[] = {
      {{head, "3, 'i', 0, 'i', NULL, NULL", "2, 'k', 0, 'k', NULL, NULL", "2, 'k', 1, 'Inner', 3, NULL"},
       "Stored row 2 (table 3, tag \"i\", item 0) cannot be placed: no row before it names table 3"},
      {{head, "2, 'k', 0, 'k', NULL, NULL", "2, 'k', 1, 'v', NULL, NULL", head},
       "Stored row 4 (table 1, tag \"Attributes\", item 1) cannot be placed: table 1 holds the head row alone"},
  };
  for (Case const& c : cases) {
    Ptr<Table> result;
    EXPECT_EQ(load(store(c.rows), result).text.str(), c.refusal);
    EXPECT_TRUE(nothing(result));
  }
}

// Each index as a line: the key's kind (N number, T text, E error, 0 empty, # table, then its name) and text,
// then its items, "|" between.
std::vector<std::string> shape(Ptr<Table> const& t) {
  std::vector<std::string> lines;
  TableImplementation const& storage = *t->storage();
  for (std::size_t j = 0; j < storage.indices(); ++j) {
    Cell const& key = storage.at(j, 0);
    Ptr<Table const> nested;
    std::string line;
    switch (key.isA()) {
      case NumericCell: line = "N" + text(key).str(); break;
      case StringCell: line = "T" + text(key).str(); break;
      case ErrorCell: line = "E" + text(key).str(); break;
      case TableCell: line = "#" + (key.get(nested).ok() && !nested.isNull() ? nested->name().str() : ""); break;
      default: line = "0" + text(key).str(); break;
    }
    for (std::size_t i = 1; i < storage.length(j); ++i) line += "|" + text(storage.at(j, i)).str();
    lines.push_back(line);
  }
  return lines;
}

// Stored tags find the index whose key the tag's text reads as equal to, case-sensitive: a number in another
// text or a unit in the last place away, a date and its day number, an error text, empty forms; a key rewritten
// by its own row is found by its new text; a key that holds a table is found by no tag. Enough indices come
// first that the lookups are no short scan.
TEST_F(SQLDravelSize, StoredTagsFindTheirIndices) {
  std::size_t const fillers = 16;
  std::vector<std::string> rows = {"1, 'Attributes', 1, 'T', 2, NULL"};
  for (std::size_t k = 1; k <= fillers; ++k)
    rows.push_back("2, 'p" + std::to_string(k) + "', 0, 'p" + std::to_string(k) + "', NULL, NULL");
  for (char const* row : {"2, '12', 0, '12', NULL, NULL",
                          "2, '12.0', 1, 'a', NULL, NULL",
                          "2, '007', 1, 'b', NULL, NULL",
                          "2, '7', 2, 'c', NULL, NULL",
                          "2, '0.1', 0, '0.1', NULL, NULL",
                          "2, '0.10000000000000002', 1, 'd', NULL, NULL",
                          "2, 'a', 1, 'e', NULL, NULL",
                          "2, 'A', 1, 'f', NULL, NULL",
                          "2, '05-Mar-2021', 1, 'g', NULL, NULL",
                          "2, '44260', 2, 'h', NULL, NULL",
                          "2, '#Err: boom', 1, 'i', NULL, NULL",
                          "2, '#Err: boom', 2, 'j', NULL, NULL",
                          "2, '[Empty]', 1, 'k', NULL, NULL",
                          "2, '', 2, 'l', NULL, NULL",
                          "2, 'x', 0, 'y', NULL, NULL",
                          "2, 'y', 1, 'm', NULL, NULL",
                          "2, 'x', 1, 'n', NULL, NULL",
                          "2, 'r', 1, 'o', NULL, NULL",
                          "2, 'r', 0, 'r', NULL, NULL",
                          "2, 'r', 1, 'p', NULL, NULL",
                          "2, 's', 0, 'S', 3, NULL",
                          "3, 'q', 0, 'q', NULL, NULL",
                          "2, 's', 1, 'q', NULL, NULL"})
    rows.push_back(row);
  std::vector<std::string> expected;
  for (std::size_t k = 1; k <= fillers; ++k) expected.push_back("Tp" + std::to_string(k));
  for (char const* line : {"N12|a", "N7|b|c", "N0.1|d", "Ta|e", "TA|f", "T05-Mar-2021|g|h", "E#Err: boom|i|j", "T|k|l",
                           "Ty|m", "Tx|n", "Tr|p", "#S", "Ts|q"})
    expected.push_back(line);
  Ptr<Table> result;
  Status status = load(store(rows), result);
  ASSERT_TRUE(status.ok()) << status.text;
  EXPECT_EQ(shape(result), expected);
}

// The resident kilobytes of this process: now, and the most it has held ("VmHWM").
long residentKilobytes(char const* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::char_traits<char>::length(field));
  return -1;
}

// Runs work in a child process and gives back what it writes down the pipe: -1 when it failed or wrote nothing.
long inChild(std::function<long()> const& work) {
  int ends[2];
  if (::pipe(ends) != 0) return -1;
  pid_t const child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    long const answer = work();
    if (::write(ends[1], &answer, sizeof answer) != sizeof answer) std::_Exit(1);
    std::_Exit(0);
  }
  ::close(ends[1]);
  long answer = -1;
  if (child < 0 || ::read(ends[0], &answer, sizeof answer) != sizeof answer) answer = -1;
  ::close(ends[0]);
  int status = 0;
  if (child > 0) ::waitpid(child, &status, 0);
  return answer;
}

// The most memory a load held above what its process held before it, in kilobytes (-1: it failed), in a child
// of its own whose address space may grow by limit bytes at most (0: no limit).
long loadPeak(std::function<bool()> const& load, std::size_t limit) {
  return inChild([&]() -> long {
    ::malloc_trim(0);
    // The peak a fork starts with is its parent's: set back to what the child holds now.
    std::ofstream("/proc/self/clear_refs") << "5";
    long const before = residentKilobytes("VmRSS:");
    bool loaded = false;
    if (limit) {
      AddressLimit held(limit);
      loaded = load();
    } else {
      loaded = load();
    }
    return loaded ? residentKilobytes("VmHWM:") - before : -1;
  });
}

// Loads a table far larger than the rows a driver fetches at a time from the nested-table arena in no more than
// twice the memory its plain-text load peaks at, under an address-space limit of that much: the load holds the
// table it builds, never the stored rows. The table is saved by a child, so that no process here holds it but the
// loads; each child makes its own streams, as no connection crosses a fork.
void loadsInTheMemoryOfItsPlainTextLoad(char const* name, std::function<Ptr<Table>()> const& build) {
  std::string const folder = (std::filesystem::path(source().folder()) / "plain").string();
  std::filesystem::create_directories(folder);
  auto plain = [&] { return Stream(Str("Plain"), Str(folder), Str("PlainText"), Str("Folder"), 1, 2); };
  auto nested = [] { return Stream(Str("Arena"), Str("VxTest"), Str("SQLDravel"), Str("Odbc"), 1, 1); };
  long const saved = inChild([&]() -> long {
    Ptr<Table> data = build();
    Ptr<Table> request = attributes(categories({}), "Big", name);
    bool const ok = nested().save(data, request).ok() && plain().save(data, request).ok();
    return ok ? long(data->items()) * 1000 + long(data->indices()) : -1;
  });
  ASSERT_GT(saved, 0);
  std::size_t const items = std::size_t(saved) / 1000, indices = std::size_t(saved) % 1000;
  auto loads = [&](std::function<Stream()> const& make) {
    return [&, make] {
      Stream loader = make();
      Ptr<Table> result;
      Ptr<Table> request = attributes(categories({}), "Big", name);
      Status loaded = loader.load(request, result);
      if (!loaded.ok()) std::fprintf(stderr, "%s\n", loaded.text.str().c_str());
      return loaded.ok() && result->items() == items && result->indices() == indices;
    };
  };
  long const plainPeak = loadPeak(loads(plain), 0);
  ASSERT_GT(plainPeak, 0);
  long const nestedPeak = loadPeak(loads(nested), std::size_t(2 * plainPeak) * 1024);
  ASSERT_GT(nestedPeak, 0) << "the nested load failed within twice the " << plainPeak << " kB of the plain-text load";
  EXPECT_LE(nestedPeak, 2 * plainPeak);
  std::printf("%s: %zu stored rows; load peaks: plain text %ld kB, nested %ld kB\n", name, items * indices + 1,
              plainPeak, nestedPeak);
}

// Under the sanitizers, whose memory is their own, the tables are smaller and no limit holds.
std::size_t const Scale = sanitized() ? 200 : 1;

// 6 indices of a million numbers: 6,000,007 stored rows.
TEST_F(SQLDravelSize, AMillionRowsLoadInTheMemoryOfTheirPlainTextLoad) {
  loadsInTheMemoryOfItsPlainTextLoad("Numbers", [] {
    std::size_t const items = 1000000 / Scale;
    Ptr<Table> data = makePtr<Table>(Str("Numbers"));
    for (std::size_t j = 0; j < 6; ++j) {
      data->at(j, 0, Cell(Str("n" + std::to_string(j))));
      for (std::size_t i = 1; i <= items; ++i) data->at(j, i, Cell(double(i) * double(j + 1) / 4.0));
    }
    return data;
  });
}

// 250,000 items by 61 indices holding 500,000 values: the save stores a row at every place, 15,250,062 rows, and
// the load's empty places cost no more than the plain-text load's.
TEST_F(SQLDravelSize, ASparseTableLoadsInTheMemoryOfItsPlainTextLoad) {
  loadsInTheMemoryOfItsPlainTextLoad("Sparse", [] {
    std::size_t const items = 250000 / Scale, indices = 61;
    Ptr<Table> data = makePtr<Table>(Str("Sparse"));
    for (std::size_t j = 0; j < indices; ++j) data->at(j, 0, Cell(Str("s" + std::to_string(j))));
    for (std::size_t i = 1; i <= items; ++i) {
      data->at(i % indices, i, Cell(double(i)));
      data->at((i + 30) % indices, i, Cell(Str("v" + std::to_string(i))));
    }
    return data;
  });
}

}  // namespace
}  // namespace VX
