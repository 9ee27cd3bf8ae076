// Cells sharing nested tables level after level: the walks that only read take each table, or each pair of
// tables, once; those that must show a table again at every path stop at TableWalk::MaxVisits.
#include <gtest/gtest.h>

#include <ostream>
#include <streambuf>
#include <string>

#include "table/Table.h"
#include "table/TableWalk.h"
#include "table/tests/SharedTables.h"

using namespace VX;

namespace {

// Levels enough that a walk taking every path would never end.
constexpr int Levels = 40;

// Counts what is written and keeps the end of it.
class Tail : public std::streambuf {
public:
  std::size_t written = 0;
  std::string last;

protected:
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) keep(char(c));
    return c;
  }
  std::streamsize xsputn(char const* s, std::streamsize n) override {
    for (std::streamsize i = 0; i < n; ++i) keep(s[i]);
    return n;
  }

private:
  void keep(char c) {
    ++written;
    last.push_back(c);
    if (last.size() > 4096) last.erase(0, 2048);
  }
};

TEST(TableSharing, ReadingWalksTakeEachTableOnce) {
  Ptr<Table> const table = test::doubling(Levels);
  Ptr<Table> const twin = test::doubling(Levels);  // alike, sharing no storage with table
  EXPECT_TRUE(table->check());

  for (Ptr<Table> const& other : {table, twin}) {
    Ptr<Table> differences;
    Status status = table->compare(other, differences, false);
    EXPECT_TRUE(status.ok()) << status.message(true).str();
    EXPECT_TRUE(differences.isNull() || differences->items() < 2);
    EXPECT_TRUE(table->match(other, true));
  }
}

TEST(TableSharing, WalksThatRepeatStopAtTheirBound) {
  std::string const tooMany = "Nested tables met again more than 65536 times in one walk";
  int const levels = 20;  // paths enough to pass the bound, short enough to list quickly

  // Leaves that differ: every path is a difference, listed under its own path.
  Ptr<Table> const ones = test::doubling(levels, 1.0);
  Ptr<Table> const twos = test::doubling(levels, 2.0);
  Ptr<Table> differences;
  Status status = ones->compare(twos, differences, false);
  EXPECT_EQ(status.message(false).str(), tooMany);
  EXPECT_FALSE(ones->match(twos, false));
  // Below the bound every path is listed.
  status = test::doubling(4, 1.0)->compare(test::doubling(4, 2.0), differences, false);
  ASSERT_TRUE(status.ok()) << status.message(true).str();
  EXPECT_EQ(differences->items(), std::size_t(1 + 16));

  // Every cell shows its table under a number of its own, so a table shared level after level is shown at
  // every path until the bound stops the display.
  for (int const depth : {levels, Levels}) {
    Tail tail;
    std::ostream out(&tail);
    test::doubling(depth)->display(out, -1);
    EXPECT_NE(tail.last.find("#Err: " + tooMany + "\n"), std::string::npos) << depth;
    EXPECT_NE(tail.last.find("Table - L" + std::to_string(depth) + "\nIndex 0 <a> `Table 0' `Table 1' \n"),
              std::string::npos)
        << tail.last;
    EXPECT_LT(tail.written, std::size_t(64) << 20);
  }

  // One table under two different tables at each level is shown under both.
  Ptr<Table> crossed = test::doubling(0);
  for (int level = 1; level <= levels; ++level) {
    Ptr<Table> outer = makePtr<Table>(Str("X"));
    for (std::size_t item : {1, 2}) {
      Ptr<Table> wrapper = makePtr<Table>(Str("W"));
      wrapper->at(Str("w"), 1) = Cell(crossed);
      outer->at(Str("a"), item) = Cell(wrapper);
    }
    crossed = outer;
  }
  EXPECT_TRUE(crossed->check());
  Tail tail;
  std::ostream out(&tail);
  crossed->display(out, -1);
  EXPECT_NE(tail.last.find("#Err: " + tooMany + "\n"), std::string::npos);
  EXPECT_NE(tail.last.find("Table - X\nIndex 0 <a> `Table 0' `Table 1' \n"), std::string::npos) << tail.last;
  EXPECT_LT(tail.written, std::size_t(64) << 20);
}

}  // namespace
