// Table paths: the parser and the three walks.
#include <gtest/gtest.h>

#include <string>

#include "table/Except.h"
#include "table/Table.h"
#include "table/TblPath.h"
#include "table/tests/TestCells.h"

using namespace VX;
using VX::test::tableIn;
using VX::test::textOf;

namespace {

// Flattens the Status carried by an Except into a std::string, so the exception tests can compare
// it with plain string literals.
std::string messageOf(Except const& e) { return e.report.message(false).str(); }

// T: index "Genre" = ["Genre", G]; G: index "Class" = ["Class", "Dravels"].
class GenreFixture : public ::testing::Test {
protected:
  // G is filled with "Class" at item 1, and T then holds G at item 1 of "Genre", so the path
  // "Genre/Class" resolves from T into G.
  void SetUp() override {
    G->at(Str("Class"), 1) = Cell("Dravels");
    T->at(Str("Genre"), 1) = Cell(G);
  }
  Ptr<Table> T = makePtr<Table>(Str("T"));
  Ptr<Table> G = makePtr<Table>(Str("G"));
};

}  // namespace

// getPath drops the leading separators. currentPath reads the first segment's name and bracketed
// item, nextPath gives everything after the first separator, and finalPath reads the last segment,
// giving npos when it has no bracket. A one-segment path has an empty rest, and a path made only
// of separators becomes empty.
TEST(TblPathParse, SegmentsOfAPath) {
  TblPath path(Str("//a[2]/b"), '/');
  EXPECT_EQ(path.getPath(), Str("a[2]/b"));
  Str name;
  std::size_t index = 0;
  ASSERT_TRUE(path.currentPath(name, index, false).ok());
  EXPECT_EQ(name, Str("a"));
  EXPECT_EQ(index, 2u);
  Str rest;
  EXPECT_TRUE(path.nextPath(rest).ok());
  EXPECT_EQ(rest, Str("b"));
  ASSERT_TRUE(path.finalPath(name, index).ok());
  EXPECT_EQ(name, Str("b"));
  EXPECT_EQ(index, npos);
  TblPath(Str("b")).nextPath(rest).ignore();
  EXPECT_EQ(rest, Str());
  EXPECT_EQ(TblPath(Str("///")).getPath(), Str());
}

// The item is read after '[' with leading spaces allowed. Trailing text and a missing ']' are
// ignored. A number that reads as -1 or as the largest size_t comes back as npos, the same as no
// bracket. One past the largest size_t overflows and fails, like an empty, bare '-' or non-numeric
// bracket. A failure gives error state, code -1 and "Invalid format Xpath " followed by the
// segment.
TEST(TblPathParse, ItemNumbers) {
  struct Case {
    char const* segment;
    bool ok;
    char const* name;
    std::size_t index;
  } const cases[] = {
      {"x[7", true, "x", 7},
      {"x[ 4]", true, "x", 4},
      {"x[7abc]", true, "x", 7},
      {"[3]", true, "", 3},
      {"x[-1]", true, "x", npos},  // reads as "no bracket"
      {"x[18446744073709551615]", true, "x", npos},
      {"x", true, "x", npos},
      {"x[]", false, "keep", npos},
      {"x[-]", false, "keep", npos},
      {"x[a]", false, "keep", npos},
      {"x[18446744073709551616]", false, "keep", npos},
  };
  // The name starts as "keep" and the index as 0 in every case. The failing cases therefore show
  // that the name is left untouched while the index is still overwritten with npos.
  for (Case const& c : cases) {
    Str name("keep");
    std::size_t index = 0;
    Status status = TblPath(Str(c.segment)).currentPath(name, index, false);
    EXPECT_EQ(status.ok(), c.ok) << c.segment;
    EXPECT_EQ(name, Str(c.name)) << c.segment;
    EXPECT_EQ(index, c.index) << c.segment;
    if (!c.ok) {
      EXPECT_EQ(status.message(false), Str("Invalid format Xpath ") + c.segment);
      EXPECT_EQ(status.state, Status::error);
      EXPECT_EQ(status.code, -1);
    }
  }
}

// With the final-table flag set, a path of one segment is refused with error state and code 0,
// unlike the -1 of a parse error, and the name is not written. A path with further segments is
// read as usual.
TEST(TblPathParse, FinalTable) {
  Str name("keep");
  std::size_t index = 0;
  Status status = TblPath(Str("a[2]")).currentPath(name, index, true);
  EXPECT_EQ(status.message(false), Str("final table"));
  EXPECT_EQ(status.state, Status::error);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(name, Str("keep"));
  EXPECT_TRUE(TblPath(Str("a/b")).currentPath(name, index, true).ok());
  EXPECT_EQ(name, Str("a"));
}

// stripPath rebuilds the path with one leading separator, no brackets and repeated separators
// collapsed, so "/a//b[4]" becomes "/a/b". parent drops the last segment and writes each remaining
// one as name[item], so a segment without a bracket prints npos in decimal, while an unreadable
// segment is copied as written. Paths of one segment or none have an empty parent.
TEST(TblPathParse, StripAndParent) {
  struct Case {
    char const* path;
    char const* stripped;
    char const* parent;
  } const cases[] = {
      {"a[1]/b[2]/c", "/a/b/c", "/a[1]/b[2]"},
      {"a[1]/b[2]/c[3]", "/a/b/c", "/a[1]/b[2]"},
      {"a/b", "/a/b", "/a[18446744073709551615]"},
      {"a", "/a", ""},
      {"", "/", ""},
      {"/a//b[4]", "/a/b", "/a[18446744073709551615]"},
      {"x[]/b", "/x/b", "/x[]"},  // an unreadable segment stays unreadable
  };
  for (Case const& c : cases) {
    EXPECT_EQ(TblPath(Str(c.path)).stripPath(), Str(c.stripped)) << c.path;
    EXPECT_EQ(TblPath(Str(c.path)).parent(), Str(c.parent)) << c.path;
  }
  // The parent's npos items read back as segments without a bracket.
  Str name;
  // The decimal npos that parent writes parses back as npos, so the parent addresses the same
  // items as the segments it came from.
  std::size_t index = 0;
  TblPath(TblPath(Str("a/b")).parent()).currentPath(name, index, false).ignore();
  EXPECT_EQ(index, npos);
  // The separator passed to the constructor is used both to split the path and to join the rebuilt
  // one.
  EXPECT_EQ(TblPath(Str("a.b[2].c"), '.').stripPath(), Str(".a.b.c"));
}

// A match is collected into a new table named "results" whose single index holds the matched key
// at item 0 and its value at item 1, giving 1 index and 2 items for "Genre/Class".
TEST_F(GenreFixture, CollectsWithXPath) {
  Ptr<Table> result;
  ASSERT_TRUE(T->XPath(Str("Genre/Class"), result, '/').ok());
  EXPECT_EQ(result->name(), Str("results"));
  EXPECT_EQ(result->indices(), 1u);
  EXPECT_EQ(result->items(), 2u);
  EXPECT_EQ(textOf(result->get(0, 0)), "Class");
  EXPECT_EQ(textOf(result->get(0, 1)), "Dravels");

  // An empty path, or one made only of separators, yields a table named "Xpath" whose index holds
  // "base" at item 0 and a table at item 1.
  for (char const* start : {"", "/", "///"}) {
    ASSERT_TRUE(T->XPath(Str(start), result, '/').ok());
    EXPECT_EQ(result->name(), Str("Xpath"));
    EXPECT_EQ(textOf(result->get(0, 0)), "base");
    // The start table holds a handle on T's own storage, not a copy.
    Ptr<Table> base = tableIn(result->get(0, 1));
    // It is a different Table object from T, yet a write through it appears in T, so the two share
    // T's storage.
    EXPECT_NE(base.get(), T.get());
    base->at(Str("Added"), 1) = Cell("seen");
    EXPECT_EQ(textOf(T->get(Str("Added"), 1)), "seen");
  }
  // An invalid segment stops the walk without an error.
  EXPECT_TRUE(T->XPath(Str("Genre/X[]"), result, '/').ok());
  // An empty segment between separators is skipped, so "Genre//Class" finds the same cell as
  // "Genre/Class".
  EXPECT_TRUE(T->XPath(Str("Genre//Class"), result, '/').ok());
  EXPECT_EQ(textOf(result->get(0, 1)), "Dravels");
}

// Each table in the "list" index adds the items of its "v" index, while a cell that holds no table
// adds nothing.
TEST(TablePath, CollectingPadsToEachTablesWidth) {
  Ptr<Table> a = makePtr<Table>(Str("A"));
  a->at(Str("v"), 1) = Cell(1.0);
  a->at(Str("v"), 2) = Cell(2.0);
  Ptr<Table> b = makePtr<Table>(Str("B"));
  b->at(Str("w"), 1) = Cell(9.0);  // no "v"
  Ptr<Table> t = makePtr<Table>(Str("T"));
  t->at(Str("list"), 1) = Cell(a);
  t->at(Str("list"), 2) = Cell("not a table");
  t->at(Str("list"), 3) = Cell(b);
  Ptr<Table> result;
  t->XPath(Str("list/v"), result, '/').ignore();
  // A (width 3) adds "1" and "2", the text cell adds nothing and B (width 2) adds one empty cell,
  // so the result has the key plus 3, which is 4 items.
  ASSERT_EQ(result->items(), 4u);
  EXPECT_EQ(textOf(result->get(0, 1)), "1");
  EXPECT_EQ(textOf(result->get(0, 2)), "2");
  EXPECT_EQ(result->get(0, 3).isA(), EmptyCell);  // B's width less one, all empty
  // With a bracket only that item is taken from each table: A adds "2" and B one empty cell,
  // giving 3 items.
  t->XPath(Str("list/v[2]"), result, '/').ignore();
  ASSERT_EQ(result->items(), 3u);
  EXPECT_EQ(textOf(result->get(0, 1)), "2");
  EXPECT_EQ(result->get(0, 2).isA(), EmptyCell);
  t->XPath(Str("list/v[0]"), result, '/').ignore();
  // Item 0 is the key cell of the matched index, so the result holds the key "v" itself.
  EXPECT_EQ(textOf(result->get(0, 1)), "v");  // item 0 is the key cell
}

// The read-only walk returns the addressed cell, and leading or doubled separators do not change
// where it lands.
TEST_F(GenreFixture, ReadingAtXPath) {
  EXPECT_EQ(textOf(T->atXPath(Str("Genre/Class"), Cell(), '/')), "Dravels");
  EXPECT_EQ(textOf(T->atXPath(Str("/Genre//Class"), Cell(), '/')), "Dravels");
  // A path that addresses nothing gives an empty cell whatever the default.
  EXPECT_EQ(T->atXPath(Str("Genre/Missing"), Cell(0.0), '/').isA(), EmptyCell);
  // The default passed in is not what comes back for a missing key at either level; the result is
  // an empty cell.
  EXPECT_EQ(T->atXPath(Str("Missing/Class"), Cell(0.0), '/').isA(), EmptyCell);
  // An unreadable segment addresses nothing: never a cell of the level above it.
  EXPECT_EQ(T->atXPath(Str("Genre/X[]"), Cell(), '/').isA(), EmptyCell);
  EXPECT_EQ(T->atXPath(Str("Genre/X[]/Class"), Cell(), '/').isA(), EmptyCell);
  EXPECT_EQ(T->atXPath(Str("Genre/[1]/Class"), Cell(), '/').isA(), EmptyCell);
  // The empty path: a table cell on this table itself.
  Cell whole = T->atXPath(Str(""), Cell(), '/');
  EXPECT_EQ(tableIn(whole)->name(), Str("T"));
  Table const& constT = *T;
  // The const overload is called here without a separator and still reads this '/'-separated path
  // with its bracket.
  EXPECT_EQ(textOf(constT.atXPath(Str("Genre/Class[1]"), Cell())), "Dravels");
}

TEST_F(GenreFixture, CreatingAtXPathReturnsAReferenceIntoTheTable) {
  // The non-const walk returns a Cell& inside G, so assigning through it edits G directly.
  T->atXPath(Str("Genre/Class"), false, '/') = Cell("Edited");
  EXPECT_EQ(textOf(G->get(Str("Class"), 1)), "Edited");

  // Without create a missing last key is still added when the table is wide enough.
  Cell& kind = T->atXPath(Str("Genre/Kind"), false, '/');
  EXPECT_EQ(kind.isA(), EmptyCell);
  kind = Cell("k");
  EXPECT_EQ(textOf(G->get(Str("Kind"), 1)), "k");

  // narrow holds only the key cell, so its width is 1 and item 1 of a new key lies beyond it.
  Ptr<Table> narrow = makePtr<Table>(Str("N"));
  narrow->at(Str("Class"), 0);  // width 1
  Ptr<Table> top = makePtr<Table>(Str("Top"));
  top->at(Str("Genre"), 1) = Cell(narrow);
  try {
    top->atXPath(Str("Genre/Kind"), false, '/');
    FAIL() << "no exception";
  } catch (Except const& e) {
    EXPECT_EQ(messageOf(e), "No value at specified xpath 'Genre/Kind'");
    EXPECT_EQ(e.report.state, Status::error);
    EXPECT_EQ(e.report.code, -1);
  }
  // The refused walk added no index to narrow.
  EXPECT_EQ(narrow->indices(), 1u);
  // With create it is made.
  top->atXPath(Str("Genre/Kind[2]"), true, '/') = Cell("made");
  EXPECT_EQ(textOf(narrow->get(Str("Kind"), 2)), "made");
}

TEST(TablePath, CreatingBuildsNestedTables) {
  Table table(Str("Empty"));
  // With create each missing segment becomes a new index whose item 1 holds a new table named
  // after that segment. The last segment becomes a key in the innermost table.
  Cell& name = table.atXPath(Str("Persistence/Name"), true, '/');
  EXPECT_EQ(name.isA(), EmptyCell);
  name = Cell("x");
  Table const& view = table;
  ASSERT_EQ(view.indices(), 1u);
  Ptr<Table> persistence = tableIn(view.at(Str("Persistence"), 1));
  EXPECT_EQ(persistence->name(), Str("Persistence"));
  EXPECT_EQ(textOf(persistence->get(Str("Name"), 1)), "x");
  // The nested table holds its key at item 0 and the value at item 1, so it is 2 wide.
  EXPECT_EQ(persistence->items(), 2u);

  Table plain;
  // A one-segment path on an unnamed table just adds the key and returns its item 1.
  plain.atXPath(Str("Name"), true, '/') = Cell("n");
  EXPECT_EQ(textOf(static_cast<Table const&>(plain).at(Str("Name"), 1)), "n");

  // Deeper levels are made one by one.
  Table deep;
  deep.atXPath(Str("a/b/c"), true, '/') = Cell(3.0);
  EXPECT_EQ(textOf(deep.atXPath(Str("a/b/c"), Cell())), "3");
}

TEST(TablePath, CreatingWalkLengthensTheIndexToTheTablesWidth) {
  Table table;
  // This makes the table 5 wide, items 0 to 4, before the walk adds "G" as index 1.
  table.at(Str("wide"), 4);
  table.atXPath(Str("G/Name"), true, '/') = Cell("v");
  Table const& view = table;
  // Item 4 exists now: it is no longer the shared cell handed out for reads beyond the end.
  EXPECT_NE(&view.at(Str("G"), 4), &TableImplementation::outsideCell());
  EXPECT_EQ(&view.at(Str("G"), 5), &TableImplementation::outsideCell());
  std::size_t g = 1;
  // "G" is index 1 because "wide" took index 0.
  EXPECT_EQ(textOf(view.at(g, 0)), "G");
  EXPECT_EQ(static_cast<Table const&>(table).items(), 5u);
  Ptr<Table> nested = tableIn(view.at(Str("G"), 1));
  EXPECT_EQ(textOf(nested->get(Str("Name"), 1)), "v");
}

TEST_F(GenreFixture, InvalidSegmentsNeverWriteOneLevelUp) {
  // Each of these middle segments is unreadable. With create on or off the walk throws a message
  // naming the whole path, and neither table gains an index.
  for (char const* path : {"Genre/X[]/Name", "Genre/[3]/Name", "Genre/X[-]/Name"}) {
    for (bool create : {false, true}) {
      try {
        T->atXPath(Str(path), create, '/');
        ADD_FAILURE() << path << " gave a cell";
      } catch (Except const& e) {
        EXPECT_EQ(messageOf(e), std::string("No value at specified xpath '") + path + "'");
      }
    }
  }
  EXPECT_EQ(T->indices(), 1u);
  EXPECT_EQ(G->indices(), 1u);
  // An unreadable last segment throws too, even with create.
  EXPECT_THROW(T->atXPath(Str("Genre/Class[]"), true, '/'), Except);
  // A cell that is no table cannot be walked through.
  EXPECT_THROW(T->atXPath(Str("Genre/Class/Deeper"), true, '/'), Except);
  EXPECT_EQ(G->indices(), 1u);
}

TEST(TablePath, SelfContainingTableIsWalkedSafely) {
  Ptr<Table> table = makePtr<Table>(Str("Self"));
  table->at(Str("me"), 1) = Cell(table);
  table->at(Str("v"), 1) = Cell("value");
  // Item 1 of "me" holds the table itself, so every "me" step returns to the same table and "v" is
  // read from it.
  EXPECT_EQ(textOf(table->atXPath(Str("me/me/me/v"), Cell())), "value");
  // The write lands in the table itself, which the plain read of "w" confirms.
  table->atXPath(Str("me/me/w"), true, '/') = Cell("w");
  EXPECT_EQ(textOf(table->atXPath(Str("w"), Cell())), "w");
  table->at(Str("me"), 1) = Cell();  // break the cycle so the table can be released
}
