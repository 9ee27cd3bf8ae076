// Arena resolution, the attribute set, and the genre's categories against a stream specification.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dataservices/propertyservice/StreamSpecification.h"
#include "dataservices/propertyservice/tests/Arenas.h"
#include "table/Except.h"
#include "table/tests/TestCells.h"

using namespace VX;
using VX::test::arenaTable;
using VX::test::joined;
using VX::test::tableIn;
using VX::test::textOf;

namespace {

// Builds a specification for the stream "Rates" from the arenas table alone, with an empty
// attribute set, so the arena resolution is driven only by the defaults rows.
StreamSpecification fromDefaults(Ptr<Table> arenas) {
  Ptr<Table> none;
  return StreamSpecification(Str("Rates"), arenas, none);
}

// Two rows are named "Local" and both carry "Selected". The checks expect the third row's
// location, revision 3 and TaggedXML, so a later row of the same name replaces an earlier one.
TEST(ArenaResolution, TheLastMatchingRowWins) {
  StreamSpecification specification = fromDefaults(arenaTable({
      {"Local", "/first", "Folder", 1, "PlainText", 2, "Selected", "Shared"},
      {"Shared", "/shared", "Folder", 1, "PlainText", 1},
      {"Local", "/second", "Folder", 3, "TaggedXML", 1, "Selected", "local"},
  }));
  EXPECT_EQ(specification.arena().str(), "Local");
  EXPECT_EQ(specification.arenaLocation().str(), "/second");
  EXPECT_EQ(specification.endPointRevision(), 3);
  EXPECT_EQ(specification.protocolName().str(), "TaggedXML");
  // The row names the arena itself (in another case) as its fallback: no fallback.
  EXPECT_EQ(specification.fallbackArena().str(), "");
}

TEST(ArenaResolution, TheProtocolFollowsTheEndPoint) {
  Ptr<Table> arenas = arenaTable({
      {"A", "/a", "Folder", 1, "PlainText", 2, "Selected"},
      {"B", "/b", "Folder", 1, "TaggedXML", 1},
      {"C", "dsn=c", "Odbc", 1, "SQLDravel", 1},
  });
  StreamSpecification specification = fromDefaults(arenas);
  // B shares A's end point "Folder", so with the flag false the PlainText chosen from A is kept.
  ASSERT_TRUE(specification.setArena(Str("B"), false).ok());
  EXPECT_EQ(specification.protocolName().str(), "PlainText") << "same end point: the protocol in force stays";
  ASSERT_TRUE(specification.setArena(Str("B"), true).ok());
  EXPECT_EQ(specification.protocolName().str(), "TaggedXML") << "the flag takes the row's";
  // C's end point "Odbc" differs from Folder, so the row's protocol and its revision 1 are taken
  // although the flag is false.
  ASSERT_TRUE(specification.setArena(Str("C"), false).ok());
  EXPECT_EQ(specification.endPointName().str(), "Odbc");
  EXPECT_EQ(specification.protocolName().str(), "SQLDravel") << "another end point takes the row's";
  EXPECT_EQ(specification.protocolRevision(), 1);
}

TEST(ArenaResolution, MissingArenasAndDefaults) {
  StreamSpecification specification = fromDefaults(arenaTable({{"A", "/a", "Folder", 1, "PlainText", 2}}));
  // The only row has no "Selected" column, so construction picks no arena.
  EXPECT_EQ(specification.arena().str(), "") << "nothing is selected";
  Status status = specification.setArena(Str(""), false);
  EXPECT_EQ(status.text.str(), "Arena '' not found");
  // arena(name) reports the missing row, yet arena() afterwards answers "Typo".
  status = specification.arena(Str("Typo"));
  EXPECT_EQ(status.text.str(), "Arena 'Typo' not found");
  EXPECT_EQ(specification.arena().str(), "Typo");

  Ptr<Table> none;
  // Without a defaults table, setArena fails before any lookup and the arena stays empty.
  StreamSpecification bare(Str("Rates"), none, none);
  EXPECT_EQ(bare.setArena(Str("A"), false).text.str(), "No default settings supplied");
  EXPECT_EQ(bare.arena().str(), "");
}

TEST(ArenaResolution, UnreadableRowsThrow) {
  struct Case {
    char const* key;
    char const* message;
  };
  // Each case puts a nested table where the arena row's key column expects text. Construction must
  // throw Except with that message and the file "streamspecification".
  for (Case c : {Case{"Arena", "Unable to extract Arena Details"}, Case{"Base", "Unable to find Arena Location"},
                 Case{"EndPoint", "Unable to find EndPoint type"}, Case{"Protocol", "Unable to determine protocol"}}) {
    Ptr<Table> arenas = arenaTable({{"A", "/a", "Folder", 1, "PlainText", 2, "Selected"}});
    // Item 1 is the first data row that arenaTable writes.
    arenas->at(Str(c.key), 1) = Cell(makePtr<Table>(Str("Nested")));
    try {
      fromDefaults(arenas);
      ADD_FAILURE() << c.key << ": no exception";
    } catch (Except const& e) {
      EXPECT_EQ(e.report.text.str(), c.message);
      EXPECT_EQ(e.report.file.str(), "streamspecification");
    }
  }
  Ptr<Table> unnamed = arenaTable({{"", "/a", "Folder", 1, "PlainText", 2, "Selected"}});
  // EXPECT_THROW checks only the type. The second call repeats construction to read the message,
  // and if nothing is thrown that block passes silently because EXPECT_THROW has already failed.
  EXPECT_THROW(fromDefaults(unnamed), Except);
  try {
    fromDefaults(unnamed);
  } catch (Except const& e) {
    EXPECT_EQ(e.report.text.str(), "No Arena name specified");
  }
}

TEST(ArenaResolution, UnreadableRevisionsAndFallbackFallBack) {
  // Unlike the key columns in the previous test, unreadable revisions and fallback do not throw.
  // Text "one" and the fraction 2.5 both read as revision -1, and a table as fallback reads as no
  // fallback.
  Ptr<Table> arenas = arenaTable({{"A", "/a", "Folder", 1, "PlainText", 2, "Selected"}});
  arenas->at(Str("EndPoint Revision"), 1) = Cell(Str("one"));
  arenas->at(Str("Protocol Revision"), 1) = Cell(2.5);
  arenas->at(Str("Fallback Arena"), 1) = Cell(makePtr<Table>());
  StreamSpecification specification = fromDefaults(arenas);
  EXPECT_EQ(specification.endPointRevision(), -1);
  EXPECT_EQ(specification.protocolRevision(), -1);
  EXPECT_EQ(specification.fallbackArena().str(), "");
}

// A single selected row: "Local" at "/a", end point Folder revision 1, protocol PlainText revision
// 2. The attribute-set and category tests below build on it.
Ptr<Table> localArena() { return arenaTable({{"Local", "/a", "Folder", 1, "PlainText", 2, "Selected"}}); }

TEST(AttributeSet, WrittenAndReadBack) {
  Ptr<Table> arenas = localArena();
  StreamSpecification written = fromDefaults(arenas);
  // The moniker yields genre Prices, categories Equity (path Header/Region) and Europe, name
  // Closing and edition 4, as the read-back below confirms.
  ASSERT_TRUE(written.processShortFormSpecification(Str(R"(\\Prices!3\Equity[Header/Region]\Europe#Closing?4)")).ok());
  written.genreRevision(3);
  written.setAudit();
  Ptr<Table> set;
  ASSERT_TRUE(written.getAttributeSet(set).ok());
  EXPECT_EQ(set->name().str(), "Attribute Set");

  Ptr<Table> persistence = tableIn(set->get(Str("Persistence"), 1));
  EXPECT_EQ(textOf(persistence->get(Str("Type"), 1)), "Editions");
  EXPECT_EQ(textOf(persistence->get(Str("Edition"), 1)), "4");
  EXPECT_EQ(textOf(persistence->get(Str("Arena"), 1)), "Local");
  EXPECT_EQ(textOf(persistence->get(Str("Protocol"), 1)), "PlainText");
  // "2" is the protocol revision of the Local row, written as text.
  EXPECT_EQ(textOf(persistence->get(Str("Revision"), 1)), "2");
  Ptr<Table> genre = tableIn(persistence->get(Str("Genre"), 1));
  EXPECT_EQ(textOf(genre->get(Str("Audit"), 1)), "1");
  EXPECT_EQ(textOf(genre->get(Str("Revision"), 1)), "3");
  Ptr<Table> categories = tableIn(genre->get(Str("Categories"), 1));
  EXPECT_EQ(textOf(categories->get(Str("XPath"), 1)), "Header/Region");

  // Passing the set as the third argument with an empty name restores the specification from it.
  StreamSpecification read(Str(""), arenas, set);
  EXPECT_EQ(read.name().str(), "Closing");
  EXPECT_EQ(read.type().str(), "Editions");
  EXPECT_EQ(read.edition(), 4);
  EXPECT_EQ(read.genre().str(), "Prices");
  EXPECT_EQ(read.genreRevision(), 3);
  EXPECT_EQ(joined(read.categories()), "Equity|Europe");
  // Neither the paths nor the audit flag are read back.
  EXPECT_EQ(joined(read.categoryPaths()), "|");
  EXPECT_FALSE(read.audit());
  EXPECT_EQ(read.arena().str(), "Local");
}

TEST(AttributeSet, TypesDecideEditionAndAudit) {
  Ptr<Table> arenas = localArena();
  // Builds a minimal set holding only Persistence with Type and Edition; the edition is a double
  // cell.
  auto setWith = [](char const* type, double edition) {
    Ptr<Table> persistence = makePtr<Table>(Str("Persistence"));
    persistence->at(Str("Type"), 1) = Cell(Str(type));
    persistence->at(Str("Edition"), 1) = Cell(edition);
    Ptr<Table> set = makePtr<Table>(Str("Attribute Set"));
    set->at(Str("Persistence"), 1) = Cell(persistence);
    return set;
  };
  Ptr<Table> edition = setWith("Ed", 7);
  EXPECT_EQ(StreamSpecification(Str(""), arenas, edition).edition(), 7);
  Ptr<Table> dravel = setWith("Dravels", 7);
  StreamSpecification plain(Str(""), arenas, dravel);
  // Type "Dravels" discards the stored edition 7 and reads -1, while "Ed" keeps it.
  EXPECT_EQ(plain.edition(), -1);

  // An attribute object is always audited; the flag alone decides for other types.
  Ptr<Table> attributes = setWith("Attributes", 0);
  Ptr<Table> out;
  ASSERT_TRUE(StreamSpecification(Str(""), arenas, attributes).getAttributeSet(out).ok());
  Ptr<Table> genre = tableIn(tableIn(out->get(Str("Persistence"), 1))->get(Str("Genre"), 1));
  EXPECT_EQ(textOf(genre->get(Str("Audit"), 1)), "1");
  // out is emptied so the second call starts from an empty pointer, as the first did.
  out = Ptr<Table>();
  ASSERT_TRUE(plain.getAttributeSet(out).ok());
  genre = tableIn(tableIn(out->get(Str("Persistence"), 1))->get(Str("Genre"), 1));
  EXPECT_EQ(textOf(genre->get(Str("Audit"), 1)), "0");
  EXPECT_EQ(genre->get(Str("Revision"), 0).isA(), EmptyCell) << "no revision is written for -1";

  // A CSV request resolves with the arena's own protocol.
  Ptr<Table> csv = setWith("CSV", 0);
  EXPECT_EQ(StreamSpecification(Str(""), arenas, csv).arena().str(), "Local");
}

// A genre's category levels: one item per level under "Type" and "XPath".
Ptr<Table> levels(std::initializer_list<std::pair<char const*, char const*>> rows) {
  // Touching item 0 of both columns makes them exist even for an empty list, as the last
  // CheckCategories case passes. Rows start at item 1: {{"Market","Header/Market"},{"Region",""}}
  // gives Type[1]=Market, XPath[1]=Header/Market, Type[2]=Region and XPath[2]="".
  Ptr<Table> table = makePtr<Table>(Str("Categories"));
  table->at(Str("Type"), 0);
  table->at(Str("XPath"), 0);
  std::size_t item = 1;
  for (auto const& [type, xpath] : rows) {
    table->at(Str("Type"), item) = Cell(Str(type));
    table->at(Str("XPath"), item) = Cell(Str(xpath));
    ++item;
  }
  return table;
}

StreamSpecification withCategories(char const* moniker) {
  Ptr<Table> arenas = localArena();
  StreamSpecification specification = fromDefaults(arenas);
  // EXPECT_TRUE is used because gtest's ASSERT macros need a void function and this one returns a
  // value.
  EXPECT_TRUE(specification.processShortFormSpecification(Str(moniker)).ok());
  return specification;
}

TEST(CategoryPath, TheGenresNonEmptyPathsWin) {
  StreamSpecification specification = withCategories(R"(\\Prices\Equity[Mine]\Europe[Kept])");
  // Level 1's non-empty genre path Header/Market replaces the moniker's Mine. Level 2's empty path
  // keeps the moniker's Kept, giving "Header/Market|Kept".
  Ptr<Table> paths = levels({{"Market", "Header/Market"}, {"Region", ""}});
  ASSERT_TRUE(specification.setCategoryPath(paths).ok());
  EXPECT_EQ(joined(specification.categoryPaths()), "Header/Market|Kept");
  // setCategoryPath renames the table it is given and writes the resulting paths back into it.
  EXPECT_EQ(paths->name().str(), "CategoryPaths");
  EXPECT_EQ(textOf(paths->get(Str("XPath"), 2)), "Kept");

  Ptr<Table> three = levels({{"A", "a"}, {"B", "b"}, {"C", "c"}});
  // Three levels against two categories fail. The table is still renamed and left with no indices,
  // and the specification keeps its earlier paths.
  Status status = specification.setCategoryPath(three);
  EXPECT_EQ(status.text.str(), "Mismatch in items in category path and categories");
  EXPECT_EQ(three->name().str(), "CategoryPaths");
  EXPECT_EQ(three->indices(), 0u);
  EXPECT_EQ(joined(specification.categoryPaths()), "Header/Market|Kept");
}

TEST(CheckCategories, Messages) {
  // The data table holds Header with Market EQUITY and Region Asia, the values the levels' XPaths
  // reach.
  Ptr<Table> table = makePtr<Table>(Str("Prices"));
  Ptr<Table> header = makePtr<Table>(Str("Header"));
  header->at(Str("Market"), 1) = Cell(Str("EQUITY"));
  header->at(Str("Region"), 1) = Cell(Str("Asia"));
  table->at(Str("Header"), 1) = Cell(header);

  struct Case {
    char const* moniker;
    std::initializer_list<std::pair<char const*, char const*>> levels;
    char const* message;
  };
  // "equity" against EQUITY passes, so case does not matter in that case, and a level with an
  // empty XPath accepts any category. The missing Header/Desk reads as ''. Too few categories are
  // reported by the named level, too many at the first extra category, and with no levels any
  // categories pass.
  Case const cases[] = {
      {R"(\\Prices\equity\Anything)", {{"Market", "Header/Market"}, {"Free", ""}}, ""},
      {R"(\\Prices\Equity\Europe)",
       {{"Market", "Header/Market"}, {"Region", "Header/Region"}},
       "Element 'Asia' from table not matched to moniker category 'Europe' for category type 'Region'"},
      {R"(\\Prices\Equity)",
       {{"Desk", "Header/Desk"}},
       "Element '' from table not matched to moniker category 'Equity' for category type 'Desk'"},
      {R"(\\Prices\Equity)",
       {{"Market", "Header/Market"}, {"Region", "Header/Region"}, {"Desk", "x"}},
       "Missing Category in moniker for 'Market'"},
      {R"(\\Prices)", {{"Market", "Header/Market"}}, "Missing Category in moniker for ''"},
      {R"(\\Prices\Equity\Asia)", {{"Market", "Header/Market"}}, "Categories exceed permitted depth at 'Asia'"},
      {R"(\\Prices\Equity\Asia)", {}, ""},
  };
  for (Case const& c : cases) {
    // Each failure in this iteration carries the moniker in its report.
    SCOPED_TRACE(c.moniker);
    StreamSpecification specification = withCategories(c.moniker);
    Status status = specification.checkCategories(levels(c.levels), table);
    EXPECT_EQ(status.text.str(), c.message);
    // The status must be OK exactly when the expected message is empty.
    EXPECT_EQ(status.ok(), *c.message == 0);
  }
}

}  // namespace
