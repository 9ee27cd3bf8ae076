#include <gtest/gtest.h>

#include <string>

#include "plugins/protocols/sqldrav/SqlText.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace VX {
namespace {

TEST(SqlText, NamesAndTextsCannotLeaveTheirQuotes) {
  EXPECT_EQ(SqlText::identifier(Str("a]b")).str(), "[a]]b]");
  EXPECT_EQ(SqlText::identifier(Str("x] ; drop table [y")).str(), "[x]] ; drop table [y]");
  EXPECT_EQ(SqlText::literal(Str("a'b")).str(), "'a''b'");
  EXPECT_EQ(SqlText::literal(Str("'); delete from [x] --")).str(), "'''); delete from [x] --'");
  EXPECT_EQ(SqlText::target(Str("My Arena"), Str("G]")).str(), "[My Arena]..[G]]]");
}

TEST(SqlText, NumbersReadBackExactly) {
  struct Case {
    double value;
    char const* text;
  } cases[] = {{2020, "2020"},
               {0.1, "0.1"},
               {-3.5, "-3.5"},
               {1e20, "1e+20"},
               {0.0001, "0.0001"},
               {1.0 / 3.0, "0.3333333333333333"},
               {0.1 + 0.2, "0.30000000000000004"},
               {10852841.864360573, "1.0852841864360573e+07"}};
  for (auto const& c : cases) {
    Str text = Cell::numberText(c.value, true);
    EXPECT_EQ(text.str(), c.text) << c.value;
    EXPECT_EQ(std::stod(text.str()), c.value) << c.text;
  }
}

TEST(SqlText, CellValues) {
  EXPECT_EQ(SqlText::value(Cell(2020.0)).str(), "2020");
  EXPECT_EQ(SqlText::value(Cell(Str("London"))).str(), "'London'");
  EXPECT_EQ(SqlText::value(Cell()).str(), "''");
  EXPECT_EQ(SqlText::value(Cell(Str("it's"))).str(), "'it''s'");
  EXPECT_EQ(SqlText::cellText(Cell(0.1 + 0.2)).str(), "0.30000000000000004");
}

// The writers' form fills a buffer with the same text as the one returned, whatever was in the buffer.
TEST(SqlText, CellTextIntoABufferIsTheSameText) {
  for (Cell const& cell : {Cell(Str("London")), Cell::ofText(Str("12")), Cell(0.1 + 0.2), Cell(), Cell(Str("#N/A")),
                           Cell(makePtr<Table>(Str("Nested")))}) {
    std::string out = "left over";
    SqlText::cellText(cell, out);
    EXPECT_EQ(out, SqlText::cellText(cell).str());
  }
}

std::string rows(int count, int from = 0) {
  std::string out;
  for (int i = from; i < from + count; ++i) out += (i == from ? "(" : ",(") + std::to_string(i) + ")";
  return out;
}

TEST(SqlText, ShortInsertsGoUnchanged) {
  Str text(" ([a]) values  (1),(2)");
  auto pieces = SqlText::splitInsert(text);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0].str(), text.str());
}

TEST(SqlText, LongInsertsSplitAtRowBoundaries) {
  Str text(" ([a]) values " + rows(2500));
  auto pieces = SqlText::splitInsert(text);
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].str(), " ([a]) values " + rows(1000));
  EXPECT_EQ(pieces[1].str(), " ([a]) values " + rows(1000, 1000));
  EXPECT_EQ(pieces[2].str(), " ([a]) values " + rows(500, 2000));
}

TEST(SqlText, SplitSkipsLiteralsAndBracketedNames) {
  // Parentheses, commas and the word values inside quotes are data, not structure.
  Str text(" ([values)], [b]) values ('a),(b', 'values'),(')'')(', NULL),('x', 'y')");
  auto pieces = SqlText::splitInsert(text, 2);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].str(), " ([values)], [b]) values ('a),(b', 'values'),(')'')(', NULL)");
  EXPECT_EQ(pieces[1].str(), " ([values)], [b]) values ('x', 'y')");
}

TEST(SqlText, InsertsWithoutRows) {
  EXPECT_TRUE(SqlText::splitInsert(Str(" ([a], [b]) values ")).empty());
  EXPECT_TRUE(SqlText::splitInsert(Str("")).empty());
  // Anything that is not a plain values clause is left for the server to judge.
  auto odd = SqlText::splitInsert(Str(" select 1"));
  ASSERT_EQ(odd.size(), 1u);
  EXPECT_EQ(odd[0].str(), " select 1");
  EXPECT_EQ(SqlText::splitInsert(Str(" ([a]) values ('unended"), 1).size(), 1u);
}

// A statement in a message keeps its short literals and names, and only the start of a long value: a failed
// insert of 30,000-byte values names its rows in a few hundred bytes.
TEST(SqlText, EchoCutsLongLiterals) {
  std::string const longValue(30000, 'x');
  Str const statement("insert into [A]..[T] ([K], [V]) values ('1', '" + longValue + "'),('it''s', 'short')");
  std::string const echoed = SqlText::echo(statement).str();
  EXPECT_EQ(echoed, "insert into [A]..[T] ([K], [V]) values ('1', '" + std::string(SqlText::EchoedLiteral, 'x') +
                        "...' (30000 bytes)),('it''s', 'short')");
  // Never between the quotes of a doubled one, nor inside a character.
  std::string quotes = "'" + std::string(SqlText::EchoedLiteral - 1, 'q') + "''" + std::string(100, 'q') + "'";
  EXPECT_EQ(SqlText::echo(Str(quotes)).str(), "'" + std::string(SqlText::EchoedLiteral - 1, 'q') + "...' (" +
                                                  std::to_string(quotes.size() - 2) + " bytes)");
  std::string wide = "'" + std::string(SqlText::EchoedLiteral - 1, 'w') + "\xC3\xA9" + std::string(100, 'w') + "'";
  EXPECT_EQ(SqlText::echo(Str(wide)).str(), "'" + std::string(SqlText::EchoedLiteral - 1, 'w') + "...' (" +
                                                std::to_string(wide.size() - 2) + " bytes)");
  EXPECT_EQ(SqlText::echo(Str("select 'open")).str(), "select 'open");
}

}  // namespace
}  // namespace VX
