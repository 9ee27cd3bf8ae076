// The nested-table protocol and its query over a recording sink: the rows of a save, the rebuilding of a load
// and the procedure calls, without a database.
#include <gtest/gtest.h>

#include <string>

#include "plugins/protocols/sqldrav/tests/SqlFakes.h"
#include "plugins/protocols/sqldravel/rev-1/SQLDravelProtocol.h"
#include "plugins/protocols/sqldravel/rev-1/SQLDravelQuery.h"
#include "table/Except.h"
#include "table/TableWalk.h"
#include "table/testing/TablelessCell.h"
#include "table/tests/SharedTables.h"

namespace VX {
namespace {

using sqltest::at;
using sqltest::RecordingSink;
using sqltest::table;
using sqltest::text;

struct OpenDravel : SQLDravelProtocol {
  using SQLDravelProtocol::getData;
  using SQLDravelProtocol::setData;
};

// The persistence table of name in genre G with the category values given.
Ptr<Table> persistence(char const* name, std::vector<char const*> categories = {}, Cell edition = Cell()) {
  Ptr<Table> pairs = makePtr<Table>(Str("Categories"));
  pairs->at(Str("XPath"), 0);
  pairs->at(Str("Categories"), 0);
  std::size_t k = 1;
  for (char const* c : categories) {
    pairs->at(Str("XPath"), k) = Cell(Str("c"));
    pairs->at(Str("Categories"), k++) = Cell(Str(c));
  }
  Ptr<Table> genre = makePtr<Table>(Str("Genre"));
  genre->at(Str("Genre"), 1) = Cell(Str("G"));
  genre->at(Str("Categories"), 1) = Cell(pairs);
  Ptr<Table> p = makePtr<Table>(Str("Persistence"));
  p->at(Str("Name"), 1) = Cell(Str(name));
  if (edition.isA() != EmptyCell) p->at(Str("Edition"), 1) = edition;
  p->at(Str("Type"), 1) = Cell(Str("Dravels"));
  p->at(Str("Genre"), 1) = Cell(genre);
  return p;
}

struct SQLDravelSave : ::testing::Test {
  Str arena{"A"};
  Ptr<RecordingSink> sink = makePtr<RecordingSink>(&arena);
  OpenDravel protocol;
  int ids = 0;  // rows of the id procedure's answer

  void SetUp() override {
    protocol.version(1);
    ids = 1;
    sink->respond = [this](Str const& statement, Ptr<Table>& result) {
      if (statement.str().rfind("exec [A]..VX_GetDravelId", 0) == 0) {
        std::vector<Cell> column{Cell("TableId")};
        for (int i = 0; i < ids; ++i) column.push_back(Cell(17.0 + i));
        result = table({column});
      }
      return Status();
    };
  }
  Status save(Ptr<Table> const& data) { return protocol.setData(Ptr<Sink>(sink), Ptr<Table const>(data)); }
};

TEST_F(SQLDravelSave, RowsOfAPlainTable) {
  protocol.setAttributes(persistence("T")).ignore();
  Ptr<Table> data = table({{Cell("a"), Cell(1.0), Cell("x")}, {Cell("b"), Cell(2.5), Cell()}});
  ASSERT_TRUE(save(data).ok());
  ASSERT_EQ(sink->statements.size(), 3u);
  EXPECT_EQ(sink->statements[0], "exec [A]..VX_GetDravelId  'T', 'G', null, 'Dravels', 'SQLDravel', 1, 0, 0");
  EXPECT_EQ(sink->statements[1], "delete from [A]..[TableData] where [DravelId] = 17");
  EXPECT_EQ(sink->statements[2],
            "insert into [A]..[TableData] ([DravelId], [TableId], [Tag], [Item], [Value], [RelatedTableId], "
            "[AttributeTableId]) values  ('17', '1', 'Attributes', '1', 'T', '2', NULL),"
            "('17', '2', 'a', '0', 'a', NULL, NULL),('17', '2', 'a', '1', '1', NULL, NULL),"
            "('17', '2', 'a', '2', 'x', NULL, NULL),('17', '2', 'b', '0', 'b', NULL, NULL),"
            "('17', '2', 'b', '1', '2.5', NULL, NULL),('17', '2', 'b', '2', '', NULL, NULL)");
}

TEST_F(SQLDravelSave, AttributesAndNestedTablesAreNumberedDepthFirst) {
  protocol.setAttributes(persistence("T", {"A", "B"})).ignore();
  Ptr<Table> inner = table({{Cell("i"), Cell("deep")}}, "Inner");
  inner->setAttribute(Str("Note"), Cell(Str("n"))).ignore();
  Ptr<Table> data = table({{Cell("k"), Cell(inner), Cell("v")}}, "Outer");
  data->setAttribute(Str("Owner"), Cell(Str("me"))).ignore();
  ASSERT_TRUE(save(data).ok());
  EXPECT_EQ(sink->statements[0], "exec [A]..VX_GetDravelId  'T', 'G', 'A\\B', 'Dravels', 'SQLDravel', 1, 0, 0");
  std::string const& insert = sink->statements.at(2);
  std::string rows = insert.substr(insert.find(" values  ") + 9);
  EXPECT_EQ(rows,
            "('17', '1', 'Attributes', '1', 'T', '2', '3'),"
            "('17', '3', 'Owner', '0', 'Owner', NULL, NULL),('17', '3', 'Owner', '1', 'me', NULL, NULL),"
            "('17', '2', 'k', '0', 'k', NULL, NULL),('17', '2', 'k', '1', 'Inner', '4', '5'),"
            "('17', '5', 'Note', '0', 'Note', NULL, NULL),('17', '5', 'Note', '1', 'n', NULL, NULL),"
            "('17', '4', 'i', '0', 'i', NULL, NULL),('17', '4', 'i', '1', 'deep', NULL, NULL),"
            "('17', '2', 'k', '2', 'v', NULL, NULL)");
}

// A table cell of another module's making whose table getter gives none makes a row naming an empty table
// "Null Table" without rows, as the other forms write it, and the weighing before the save reads it without a
// table.
TEST_F(SQLDravelSave, ACellGivingNoTableIsARowWithoutRows) {
  protocol.setAttributes(persistence("T")).ignore();
  Ptr<Table> inner = table({{Cell("i"), VX::testing::tablelessCell()}}, "Inner");
  ASSERT_TRUE(save(table({{Cell("k"), VX::testing::tablelessCell(), Cell(inner)}})).ok());
  std::string const& insert = sink->statements.at(2);
  EXPECT_EQ(insert.substr(insert.find(" values  ") + 9),
            "('17', '1', 'Attributes', '1', 'T', '2', NULL),('17', '2', 'k', '0', 'k', NULL, NULL),"
            "('17', '2', 'k', '1', 'Null Table', '3', NULL),('17', '2', 'k', '2', 'Inner', '4', NULL),"
            "('17', '4', 'i', '0', 'i', NULL, NULL),('17', '4', 'i', '1', 'Null Table', '5', NULL)");
}

TEST_F(SQLDravelSave, RefusalsWriteNothing) {
  protocol.setAttributes(persistence("T")).ignore();
  ids = 2;
  EXPECT_EQ(save(table({{Cell("a")}})).text.str(), "No DravelId returned");
  EXPECT_EQ(sink->statements.size(), 1u);

  ids = 1;
  Ptr<Table> loop = table({{Cell("a")}});
  loop->at(std::size_t(0), std::size_t(1), Cell(loop));
  EXPECT_FALSE(save(loop).ok());
  EXPECT_EQ(sink->statements.size(), 1u);
  loop->at(std::size_t(0), std::size_t(1), Cell());  // let the table go

  // Through its attributes too: the rows would never end.
  sink->statements.clear();
  Ptr<Table> owner = table({{Cell("a"), Cell("x")}});
  owner->setAttribute(Str("Self"), Cell(owner)).ignore();
  EXPECT_EQ(save(owner).text.str(), "A table that contains itself cannot be saved");
  EXPECT_EQ(sink->statements.size(), 0u);
  owner->setAttribute(Str("Self"), Cell()).ignore();
}

// Indices that a load would find as one (its rows find an index by its key) are refused before the id is asked
// for, naming the two and the key: a key repeated, keys that read back as one, indices without keys, all counted (a
// sheet range under an empty header row, keys far apart), and such a table inside the saved one. Keys a load tells
// apart save.
TEST_F(SQLDravelSave, IndicesALoadWouldMakeOneAreRefused) {
  protocol.setAttributes(persistence("T")).ignore();
  Ptr<Table> keyless = table({{Cell(), Cell(1.0)}, {Cell(), Cell(2.0)}, {Cell(), Cell(3.0)}}, "Range");
  Ptr<Table> inner = table({{Cell("i"), Cell(1.0)}, {Cell("j")}, {Cell("i"), Cell(2.0)}}, "Inner");
  Cell const longKey = Cell::ofText(Str(std::string(100, 'k')));
  Ptr<Table> const gapped = makePtr<Table>(Str("Gapped"));
  gapped->at(std::size_t(0), 0) = Cell("a");
  gapped->at(std::size_t(1000), 0) = Cell("b");
  struct Case {
    Ptr<Table> data;
    std::string refusal;  // empty: saved
  } const cases[] = {
      {keyless,
       "The table cannot be saved: 3 indices of table \"Range\" have no key (indices 0 and 1 the first of them), and "
       "a load finds an index by its key: a table saves at most one index without a key"},
      // Keys at indices 0 and 1000 and none between: each index without a key is counted.
      {gapped,
       "The table cannot be saved: 999 indices of table \"Gapped\" have no key (indices 1 and 2 the first of them), "
       "and a load finds an index by its key: a table saves at most one index without a key"},
      {table({{Cell("a"), Cell(1.0)}, {Cell("b")}, {Cell("a"), Cell(2.0)}}),
       "The table cannot be saved: index 2 of table \"T\" repeats the key \"a\" of index 0, and a load would make "
       "the two one index"},
      {table({{Cell::ofText(Str("007")), Cell(1.0)}, {Cell(7.0), Cell(2.0)}}),
       "The table cannot be saved: the key \"7\" of index 1 of table \"T\" reads back as the key \"007\" of index "
       "0, and a load would make the two one index"},
      {table({{Cell("k"), Cell("x")}, {Cell("m"), Cell("y"), Cell(inner)}}, "Outer"),
       "The table cannot be saved: index 2 of table \"Inner\" repeats the key \"i\" of index 0, and a load would "
       "make the two one index"},
      // A long key is named by its first 64 bytes.
      {table({{longKey, Cell(1.0)}, {longKey, Cell(2.0)}}),
       "The table cannot be saved: index 1 of table \"T\" repeats the key \"" + std::string(64, 'k') +
           "...\" of index 0, and a load would make the two one index"},
      {table({{Cell(), Cell(1.0), Cell(2.0)}}), ""},
      {table({{Cell("a")}, {Cell("A")}, {Cell::ofText(Str("1"))}, {Cell(1.5)}, {Cell("x"), Cell(keyless)}}),
       "The table cannot be saved: 3 indices of table \"Range\" have no key (indices 0 and 1 the first of them), and "
       "a load finds an index by its key: a table saves at most one index without a key"},
      {table({{Cell("a")}, {Cell("A")}, {Cell::ofText(Str("1"))}, {Cell(1.5)}}), ""},
  };
  for (Case const& c : cases) {
    sink->statements.clear();
    Status const status = save(c.data);
    if (c.refusal.empty()) {
      EXPECT_TRUE(status.ok()) << status.text;
      continue;
    }
    EXPECT_EQ(status.text.str(), c.refusal);
    EXPECT_TRUE(sink->statements.empty());
  }
}

// What a load would refuse is never written: rows past MaxRows, with a nested table written out at every cell
// that holds it, and nesting past MaxDepth.
TEST_F(SQLDravelSave, RefusesWhatALoadWouldNot) {
  protocol.setAttributes(persistence("T")).ignore();
  ASSERT_GT(test::doublingCells(24) + 1, SQLDravelProtocol::MaxRows);
  EXPECT_EQ(save(test::doubling(24)).text.str(),
            "The table cannot be saved: it would write 83886078 cells, more than the 67108864 a save in this form "
            "holds, from a table holding 74 cells; a table held by many cells is written out at each of them");
  EXPECT_EQ(sink->statements.size(), 0u);
  // Nor the bytes of the rows at every path past what the table holds allows: a long text under 20 levels of
  // such tables.
  EXPECT_EQ(save(test::doubling(20, Cell::ofText(Str(std::string(100000, 'x'))))).text.str(),
            "The table cannot be saved: it would write 105012791195 bytes, more than the 268435456 a table holding "
            "101013 bytes may write; a table held by many cells is written out at each of them");
  EXPECT_TRUE(save(test::doubling(12, Cell::ofText(Str(std::string(65388, 'x'))))).ok());
  sink->statements.clear();
  EXPECT_EQ(save(test::doubling(12, Cell::ofText(Str(std::string(65389, 'x'))))).text.str(),
            "The table cannot be saved: it would write 268439459 bytes, more than the 268435456 a table holding "
            "66010 bytes may write; a table held by many cells is written out at each of them");
  // A text held by many cells lies in memory once and is written in each of their rows: one of 30,000 bytes in
  // 1,000,000 cells would write 30 GB.
  Ptr<Table> filled = table({{Cell("f")}});
  Cell const shared = Cell::ofText(Str(std::string(30000, 'x')));
  for (std::size_t j = 1; j <= 1000000; ++j) filled->at(std::size_t(0), j) = shared;
  Status refused = save(filled);
  EXPECT_EQ(refused.text.str(),
            "The table cannot be saved: it would write 30028888921 bytes, more than the 1025921088 "
            "a table holding 16030017 bytes may write" +
                std::string(TablePathCount::SharedText));
  EXPECT_EQ(sink->statements.size(), 0u);
  // 800 of them write 24 MB, on a sink of their own.
  sink = makePtr<RecordingSink>(&arena);
  SetUp();
  filled = table({{Cell("f")}});
  for (std::size_t j = 1; j <= 800; ++j) filled->at(std::size_t(0), j) = shared;
  Status const honest = save(filled);
  EXPECT_TRUE(honest.ok()) << honest.text;
  sink->statements.clear();
  // A long key is written again in every row of its index.
  Ptr<Table> keyed = table({{Cell::ofText(Str(std::string(100000, 'k')))}});
  for (std::size_t j = 1; j <= 10000; ++j) keyed->at(std::size_t(0), j) = Cell(double(j));
  EXPECT_EQ(save(keyed).text.str(),
            "The table cannot be saved: it would write 1000497811 bytes, more than the 268435456 a table holding "
            "260016 bytes may write");
  EXPECT_EQ(sink->statements.size(), 0u);

  // The saved table is level 1.
  auto chain = [](int levels) {
    Ptr<Table> t = table({{Cell("k"), Cell(1.0)}});
    for (int level = 2; level <= levels; ++level) t = table({{Cell("k"), Cell(t)}});
    return t;
  };
  EXPECT_EQ(save(chain(SQLDravelProtocol::MaxDepth + 1)).text.str(),
            "Tables nested deeper than 1000 levels cannot be saved");
  EXPECT_EQ(sink->statements.size(), 0u);
  EXPECT_TRUE(save(chain(SQLDravelProtocol::MaxDepth)).ok());
}

// A save the weighing takes hands the sink the most it may write, and a sink that reaches its limit stops the
// rows there, whatever the weighing said: the refused batch goes out in no statement.
TEST_F(SQLDravelSave, TheSinkHoldsTheRowsToTheirBound) {
  protocol.setAttributes(persistence("T")).ignore();
  Ptr<Table> data = table({{Cell("n")}});
  for (std::size_t j = 1; j <= 20000; ++j) data->at(std::size_t(0), j) = Cell(double(j));
  ASSERT_TRUE(save(data).ok());
  EXPECT_EQ(sink->limit(), TablePathCount::ByteBoundFloor);

  sink = makePtr<RecordingSink>(&arena);
  SetUp();
  sink->limit(150000);
  EXPECT_EQ(save(data).text.str(), "Unable to save: it would write more than the 150000 bytes its table may write");
  // The id, the delete and the first batch of rows in its statements; the second batch would pass the limit.
  ASSERT_EQ(sink->statements.size(), 11u);
  EXPECT_NE(sink->statements.back().find("('17', '2', 'n', '8997', '8997', NULL, NULL)"), std::string::npos);
  EXPECT_EQ(sink->statements.back().find("'8998'"), std::string::npos);
}

// Another maker's table cell that gives no table holds no rows, its row linking an empty table named "Null Table".
TEST_F(SQLDravelSave, ATableCellWithoutATableIsAnEmptyTable) {
  protocol.setAttributes(persistence("T")).ignore();
  Ptr<Table> data = table({{Cell("k"), VX::testing::tablelessCell(), Cell("v")}});
  ASSERT_TRUE(save(data).ok());
  std::string const& insert = sink->statements.at(2);
  EXPECT_EQ(insert.substr(insert.find(" values  ") + 9),
            "('17', '1', 'Attributes', '1', 'T', '2', NULL),('17', '2', 'k', '0', 'k', NULL, NULL),"
            "('17', '2', 'k', '1', 'Null Table', '3', NULL),('17', '2', 'k', '2', 'v', NULL, NULL)");
}

TEST_F(SQLDravelSave, AttributesOfEachCall) {
  protocol.setAttributes(persistence("T", {}, Cell(4.0))).ignore();
  save(table({{Cell("a")}})).ignore();
  EXPECT_NE(sink->statements[0].find(", 4"), std::string::npos);
  protocol.setAttributes(persistence("T")).ignore();
  sink->statements.clear();
  save(table({{Cell("a")}})).ignore();
  EXPECT_EQ(sink->statements[0], "exec [A]..VX_GetDravelId  'T', 'G', null, 'Dravels', 'SQLDravel', 1, 0, 0");

  Ptr<Table> noName = persistence("T");
  noName->at(Str("Name"), 1) = Cell();
  EXPECT_THROW(protocol.setAttributes(noName), Except);
  Ptr<Table> noGenre = makePtr<Table>();
  noGenre->at(Str("Name"), 1) = Cell(Str("T"));
  try {
    protocol.setAttributes(noGenre).ignore();
    FAIL();
  } catch (Except const& e) {
    EXPECT_EQ(e.report.text.str(), "Genre details not found");
  }
  EXPECT_EQ(protocol.name().str(), "SQLDravel");
  EXPECT_EQ(protocol.getType(Str("Dravels")).str(), "SQLDravel");
}

// The rows VX_ReadDravel answers: TableId, Tag, Item, Value, RelatedTableId, AttributeTableId.
Ptr<Table> storedRows(std::vector<std::vector<char const*>> const& rows) {
  char const* const keys[] = {"TableId", "Tag", "Item", "Value", "RelatedTableId", "AttributeTableId"};
  Ptr<Table> t = makePtr<Table>(Str("SQL Results"));
  for (std::size_t j = 0; j < 6; ++j) t->at(j, 0, Cell(Str(keys[j])));
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t j = 0; j < 6; ++j) t->at(j, r + 1, Cell(Str(rows[r][j])));
  return t;
}

struct SQLDravelLoad : ::testing::Test {
  Str arena{"A"};
  Ptr<RecordingSink> sink = makePtr<RecordingSink>(&arena);
  OpenDravel protocol;
  Ptr<Table> stored;
  void SetUp() override {
    protocol.setAttributes(persistence("T", {"A"}, Cell(3.0))).ignore();
    sink->respond = [this](Str const&, Ptr<Table>& result) {
      if (!stored.isNull()) result = stored;
      return Status();
    };
  }
  Status load(Ptr<Table>& data) { return protocol.getProtocolStream(Ptr<Sink>(sink), Ptr<Table>(), data, true); }
};

TEST_F(SQLDravelLoad, RebuildsNestedTablesWithTheirAttributes) {
  stored = storedRows({{"1", "Attributes", "1", "T", "2", "3"},
                       {"3", "Owner", "0", "Owner", "", ""},
                       {"3", "Owner", "1", "me", "", ""},
                       {"2", "k", "0", "k", "", ""},
                       {"2", "k", "1", "Inner", "4", "5"},
                       {"5", "Note", "0", "Note", "", ""},
                       {"5", "Note", "1", "n", "", ""},
                       {"4", "i", "0", "i", "", ""},
                       {"4", "i", "1", "12", "", ""},
                       {"4", "e", "0", "e", "", ""},
                       {"2", "k", "2", "v", "", ""},
                       {"2", "m", "0", "m", "", ""}});
  Ptr<Table> data;
  ASSERT_TRUE(load(data).ok());
  EXPECT_EQ(sink->statements.at(0), "exec [A]..VX_ReadDravel  'T', 'G', 'A', 'Dravels', 3");
  EXPECT_EQ(data->name().str(), "T");
  EXPECT_EQ(text(at(data->getAttributes(), "Owner", 1)).str(), "me");
  Ptr<Table> inner;
  ASSERT_TRUE(at(data, "k", 1).get(inner).ok());
  EXPECT_EQ(inner->name().str(), "Inner");
  EXPECT_EQ(text(at(inner->getAttributes(), "Note", 1)).str(), "n");
  EXPECT_EQ(at(inner, "i", 1).isA(), NumericCell);
  EXPECT_EQ(inner->indices(), 2u);
  EXPECT_EQ(text(at(data, "k", 2)).str(), "v");
  EXPECT_EQ(data->indices(), 2u);
}

// The row of a table cell that gave no table loads as the empty table "Null Table" it was saved as.
TEST_F(SQLDravelLoad, ACellSavedWithoutATableIsANullTable) {
  stored = storedRows({{"1", "Attributes", "1", "T", "2", ""},
                       {"2", "k", "0", "k", "", ""},
                       {"2", "k", "1", "Null Table", "3", ""},
                       {"2", "k", "2", "v", "", ""}});
  Ptr<Table> data;
  ASSERT_TRUE(load(data).ok());
  Ptr<Table> nested;
  ASSERT_TRUE(at(data, "k", 1).get(nested).ok());
  ASSERT_FALSE(nested.isNull());
  EXPECT_EQ(nested->name().str(), "Null Table");
  EXPECT_EQ(nested->items(), 0u);
  EXPECT_EQ(text(at(data, "k", 2)).str(), "v");
}

TEST_F(SQLDravelLoad, NothingStored) {
  Ptr<Table> data;
  EXPECT_EQ(load(data).text.str(), "No Dravel found");
  EXPECT_EQ(data->name().str(), "SQLDravel");
  EXPECT_EQ(data->items(), 0u);

  // Rows that do not start with the head row load as nothing.
  stored = storedRows({{"2", "k", "0", "k", "", ""}});
  Ptr<Table> kept = makePtr<Table>(Str("Kept"));
  Ptr<Table> same = kept;
  EXPECT_TRUE(load(kept).ok());
  EXPECT_TRUE(kept == same);
}

// A row the load cannot place fails it, naming the row, however the rows were stored: nested rows before the row
// that names their table, a nested table's row after its rows ended, the head row twice, a row that names a
// table again. Orders a save writes load, an attribute table's rows ending where its table's begin.
TEST_F(SQLDravelLoad, RowsItCannotPlaceAreRefused) {
  using Rows = std::vector<std::vector<char const*>>;
  std::vector<char const*> const head = {"1", "Attributes", "1", "T", "2", ""};
  std::vector<char const*> const key = {"2", "k", "0", "k", "", ""};
  std::vector<char const*> const holder = {"2", "k", "1", "Inner", "3", ""};
  std::vector<char const*> const nested = {"3", "i", "0", "i", "", ""};
  struct Case {
    Rows rows;
    char const* refusal;  // none: loads
  } const cases[] = {
      {{head, nested, key, holder},
       "Stored row 2 (table 3, tag \"i\", item 0) cannot be placed: no row before it names table 3"},
      {{head, key, holder, nested, {"2", "k", "2", "v", "", ""}, {"3", "i", "1", "late", "", ""}},
       "Stored row 6 (table 3, tag \"i\", item 1) cannot be placed: the rows of table 3 ended before it"},
      {{head, key, head},
       "Stored row 3 (table 1, tag \"Attributes\", item 1) cannot be placed: table 1 holds the head row alone"},
      {{head, key, {"1", "Other", "1", "x", "", ""}},
       "Stored row 3 (table 1, tag \"Other\", item 1) cannot be placed: table 1 holds the head row alone"},
      {{head, key, holder, nested, holder},
       "Stored row 5 (table 2, tag \"k\", item 1) cannot be placed: it names table 3, which a row before it named"},
      {{head, key, {"2", "k", "1", "Inner", "3", "3"}},
       "Stored row 3 (table 2, tag \"k\", item 1) cannot be placed: it names table 3, which a row before it named"},
      {{head, key, {"2", "k", "1", "Inner", "2", ""}},
       "Stored row 3 (table 2, tag \"k\", item 1) cannot be placed: it names table 2, which a row before it named"},
      {{head, key, {"x", "k", "1", "v", "", ""}},
       "Stored row 3 (table 0, tag \"k\", item 1) cannot be placed: no row before it names table 0"},
      // A table's rows end at its holder's next row, several levels at once, and an attribute table's rows at its
      // table's first.
      {{{"1", "Attributes", "1", "T", "2", "3"},
        key,
        {"2", "k", "1", "Inner", "4", "5"},
        {"4", "i", "0", "i", "", ""},
        {"4", "i", "1", "Deeper", "6", ""},
        {"6", "d", "0", "d", "", ""},
        {"2", "k", "2", "v", "", ""}},
       nullptr},
  };
  for (Case const& c : cases) {
    stored = storedRows(c.rows);
    Ptr<Table> data;
    Status const status = load(data);
    if (!c.refusal) {
      ASSERT_TRUE(status.ok()) << status.text;
      Ptr<Table> inner, deeper;
      ASSERT_TRUE(at(data, "k", 1).get(inner).ok());
      ASSERT_TRUE(at(inner, "i", 1).get(deeper).ok());
      EXPECT_EQ(deeper->name().str(), "Deeper");
      EXPECT_EQ(text(at(data, "k", 2)).str(), "v");
      continue;
    }
    EXPECT_EQ(status.text.str(), c.refusal);
    EXPECT_EQ(data->name().str(), "SQLDravel");
    EXPECT_EQ(data->items(), 0u);
  }
}

TEST_F(SQLDravelLoad, StoredNestingCannotRunAway) {
  // Each row nests the next: far deeper than any saved table.
  std::vector<std::vector<std::string>> texts;
  texts.push_back({"1", "Attributes", "1", "T", "2", ""});
  for (int i = 2; i < 3000; ++i) texts.push_back({std::to_string(i), "k", "1", "n", std::to_string(i + 1), ""});
  std::vector<std::vector<char const*>> rows;
  for (auto const& r : texts)
    rows.push_back({r[0].c_str(), r[1].c_str(), r[2].c_str(), r[3].c_str(), r[4].c_str(), r[5].c_str()});
  stored = storedRows(rows);
  Ptr<Table> data;
  EXPECT_FALSE(load(data).ok());
}

struct SQLDravelQueryTest : ::testing::Test {
  Str arena{"A"};
  Ptr<RecordingSink> recording = makePtr<RecordingSink>(&arena);
  Ptr<Sink> sink{recording};
  SQLDravelQuery query{sink, arena};
  Ptr<Table> result;
};

TEST_F(SQLDravelQueryTest, CategoriesOneLevelBelowTheRequest) {
  recording->respond = [](Str const&, Ptr<Table>& r) {
    r = table({{Cell("Categories"), Cell("A\\B\\C"), Cell("A\\B\\D\\E"), Cell("A\\B"), Cell("X\\A\\B\\F"), Cell(""),
                Cell("A\\B\\C\\G")}});
    return Status();
  };
  ASSERT_TRUE(query.getCategories(Str("G"), {Str("A"), Str("B")}, {}, result, Str("Dravels")).ok());
  EXPECT_EQ(recording->statements.at(0), "exec [A]..VX_GetCategories  'G', 'A\\B', 'Dravels'");
  ASSERT_EQ(result->items(), 3u);
  EXPECT_EQ(text(at(result, "Categories", 1)).str(), "C");
  EXPECT_EQ(text(at(result, "Categories", 2)).str(), "D");

  ASSERT_TRUE(query.getCategories(Str("G"), {}, {}, result, Str()).ok());
  EXPECT_EQ(recording->statements.at(1), "exec [A]..VX_GetCategories  'G', null, null");
  ASSERT_EQ(result->items(), 3u);
  EXPECT_EQ(text(at(result, "Categories", 1)).str(), "A");
  EXPECT_EQ(text(at(result, "Categories", 2)).str(), "X");
}

TEST_F(SQLDravelQueryTest, FailedCategoriesLeaveAnEmptyTable) {
  recording->respond = [](Str const&, Ptr<Table>&) { return Status(Str("no"), Status::error, -1); };
  EXPECT_EQ(query.getCategories(Str("G"), {}, {}, result, Str()).text.str(), "no");
  EXPECT_EQ(result->name().str(), "Categories");
  EXPECT_EQ(result->items(), 0u);
}

TEST_F(SQLDravelQueryTest, ProceduresAndTheirArguments) {
  query.getGenres(result).ignore();
  EXPECT_EQ(recording->statements.at(0), "exec [A]..VX_GetGenres");
  Ptr<Table> genre = persistence("x", {"A", "B"});
  Ptr<Table> genreTable;
  at(genre, "Genre", 1).get(genreTable).ignore();
  query.getObjects(Ptr<Table const>(genreTable), Str("Dravels"), result, Str()).ignore();
  EXPECT_EQ(recording->statements.at(1), "exec [A]..VX_GetDravels  'G', 'A\\B', 'Dravels'");
  query.getEditions(Ptr<Table const>(genreTable), Str("x"), result).ignore();
  EXPECT_EQ(recording->statements.at(2), "exec [A]..VX_GetDravels  'G', 'A\\B', 'Editions'");
  query.getUsers(Str("G"), Str("Cat"), Str("Role"), result).ignore();
  EXPECT_EQ(recording->statements.at(3), "exec [A]..VX_ListUsers  'Cat', null, 'G'");
  EXPECT_EQ(query.setUser(Str("U"), Str("R"), Str("G"), Str("C"), Str("Add")).text.str(),
            "Security model not implemented");
}

TEST_F(SQLDravelQueryTest, SetUserReportsTheProceduresReason) {
  Str reason("No role given");
  recording->respond = [&](Str const&, Ptr<Table>& r) {
    r = table({{Cell("Status"), Cell(reason)}});
    return Status();
  };
  Status status = query.setUser(Str("U"), Str("R"), Str("G"), Str("C"), Str("Add"), Str("P"));
  EXPECT_EQ(recording->statements.at(0), "exec [A]..VX_SetGenreRole  'G', null, 'U', 'R', 'Add', 'P'");
  EXPECT_EQ(status.text.str(), "Failed to update user U for role R in genre G No role given");
  EXPECT_EQ(status.state, Status::error);
  reason = Str("");
  EXPECT_TRUE(query.setUser(Str("U"), Str("R"), Str("G"), Str("C"), Str("Add"), Str("P")).ok());
}

}  // namespace
}  // namespace VX
