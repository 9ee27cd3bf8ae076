// Rows written through the sink as bound parameter arrays against the same rows written as literal text: the
// stored values and the failure texts are the same.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "plugins/endpoints/sqlendpoint/rev-1/tests/OdbcFixture.h"
#include "plugins/protocols/sqldrav/SQLSink.h"
#include "plugins/protocols/sqldrav/SqlText.h"

namespace VX {
namespace {

using namespace odbctest;
using Value = std::optional<std::string>;  // nullopt: NULL

class ListRows : public SQLRows {
public:
  ListRows(std::vector<std::string> names, std::vector<std::vector<Value>> const& rows)
      : m_names(std::move(names)), m_rows(rows) {}
  std::size_t columns() const override { return m_names.size(); }
  Str column(std::size_t j) const override { return Str(m_names[j]); }
  bool more() override { return m_next < m_rows.size(); }
  void next() override { m_current = m_next++; }
  bool value(std::size_t j, std::string& text) override {
    Value const& v = m_rows[m_current][j];
    if (v) text = *v;
    return v.has_value();
  }

private:
  std::vector<std::string> m_names;
  std::vector<std::vector<Value>> const& m_rows;
  std::size_t m_next = 0, m_current = 0;
};

struct BoundRowsTest : ::testing::Test {
  static void SetUpTestSuite() {
    source();
    for (char const* t : {"ViaBound", "ViaText"})
      source().run(std::string("create table [Arena]..[") + t +
                   "] ([K] int, [Name] nvarchar(10), [Size] float, [Note] nvarchar(max))");
  }

  OpenEndPoint endPoint;
  std::vector<std::string> names{"K", "Name", "Size", "Note"};

  SQLSink& sink(char const* genre) {
    Ptr<Table> all = categories({});
    sinks.push_back(endPoint.createSink(Str("VxTest"), endPoint.arena(), Str(genre), all, Str()));
    return dynamic_cast<SQLSink&>(*sinks.back());
  }
  Status bound(char const* genre, std::vector<std::vector<Value>> const& rows) {
    ListRows list(names, rows);
    return sink(genre).writeRows(list, rows.size(), false);
  }
  Status literal(char const* genre, std::vector<std::vector<Value>> const& rows) {
    ListRows list(names, rows);
    return sink(genre).SQLSink::writeRows(list, rows.size(), false);
  }
  Ptr<Table> stored(char const* genre) {
    Ptr<Table> result;
    endPoint.runQuery(Str("select * from [Arena]..[") + genre + "] order by [K]", result).ignore();
    return result;
  }
  std::vector<Ptr<Sink>> sinks;
};

// 2500 rows: three statements, the last with a value too long to pad every row to.
std::vector<std::vector<Value>> mixedRows() {
  Value const names[] = {"a'b", "", std::nullopt, "Z\xC3\xBCrich", "bad\xFF", "\xE6\x97\xA5\xF0\x9F\x98\x80", "[x]"};
  Value const sizes[] = {"0.30000000000000004", "-1e300", " 7 ", std::nullopt, "12"};
  std::vector<std::vector<Value>> rows;
  for (int k = 0; k < 2500; ++k) {
    Value note = "n" + std::to_string(k);
    if (k == 1200) note = std::string(5000, 'l');
    if (k == 2100) note = std::string(300000, 'h');
    rows.push_back({std::to_string(k), names[k % 7], sizes[k % 5], note});
  }
  return rows;
}

TEST_F(BoundRowsTest, StoreWhatTheirLiteralTextStores) {
  std::vector<std::vector<Value>> rows = mixedRows();
  Status viaBound = bound("ViaBound", rows);
  ASSERT_TRUE(viaBound.ok()) << viaBound.text;
  Status viaText = literal("ViaText", rows);
  ASSERT_TRUE(viaText.ok()) << viaText.text;
  Ptr<Table> b = stored("ViaBound"), t = stored("ViaText");
  ASSERT_EQ(b->items(), 2501u);
  ASSERT_EQ(t->items(), 2501u);
  for (std::size_t i = 1; i < 2501; ++i)
    for (char const* column : {"K", "Name", "Size", "Note"}) {
      ASSERT_EQ(at(b, column, i).isA(), at(t, column, i).isA()) << column << i;
      ASSERT_EQ(text(at(b, column, i)).str(), text(at(t, column, i)).str()) << column << i;
    }
  EXPECT_EQ(text(at(b, "Name", 1)).str(), "a'b");
  EXPECT_EQ(text(at(b, "Note", 2101)).str().size(), 300000u);

  // A write of no rows only empties the slice.
  ASSERT_TRUE(bound("ViaBound", {}).ok());
  EXPECT_EQ(stored("ViaBound")->items(), 1u);
}

// A sink given a limit refuses whole the batch that would pass it: bound as parameters, counted by its values'
// bytes, after the batches within the limit went out; as literal text, counted by the text's, before anything.
TEST_F(BoundRowsTest, ALimitRefusesTheBatchThatWouldPassIt) {
  std::vector<std::vector<Value>> rows;
  for (int k = 0; k < 2500; ++k) rows.push_back({std::to_string(k), "n", "1", "x"});
  Str const refusal("Unable to save: it would write more than the 10000 bytes its table may write");
  // The first thousand rows' values take 5,890 bytes, the next thousand 7,000.
  SQLSink& viaBound = sink("ViaBound");
  viaBound.limit(10000);
  ListRows list(names, rows);
  EXPECT_EQ(viaBound.writeRows(list, rows.size(), false).text, refusal);
  Ptr<Table> kept = stored("ViaBound");
  ASSERT_EQ(kept->items(), 1001u);
  EXPECT_EQ(text(at(kept, "K", 1000)).str(), "999");

  std::size_t const before = stored("ViaText")->items();
  SQLSink& viaText = sink("ViaText");
  viaText.limit(10000);
  ListRows again(names, rows);
  EXPECT_EQ(viaText.SQLSink::writeRows(again, rows.size(), false).text, refusal);
  EXPECT_EQ(stored("ViaText")->items(), before);
}

TEST_F(BoundRowsTest, AFailedStatementReportsItsLiteralText) {
  struct Case {
    std::size_t column;
    char const* value;
    std::size_t row;
    char const* message;
  } const cases[] = {
      {1, "eleven char", 1500, "String or binary data would be truncated."},
      {2, "abc", 10, "Error converting data type varchar to float."},
      {0, "1.5", 2999, "Conversion failed when converting the varchar value '1.5' to data type int."},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.value);
    std::vector<std::vector<Value>> rows;
    for (int k = 0; k < 3000; ++k) rows.push_back({std::to_string(k), "n", "1", "x"});
    rows[c.row][c.column] = c.value;
    Status viaBound = bound("ViaBound", rows);
    Status viaText = literal("ViaBound", rows);
    ASSERT_FALSE(viaBound.ok());
    EXPECT_EQ(viaBound.text.str(), viaText.text.str());
    std::string const& message = viaBound.text.str();
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    // The statement of the failing thousand rows, from its first row to its last.
    std::size_t first = c.row / 1000 * 1000;
    std::string head = " SQL: insert into [Arena]..[ViaBound] ([K], [Name], [Size], [Note]) values  ('" +
                       std::to_string(first) + "', ";
    EXPECT_NE(message.find(head), std::string::npos) << message.substr(0, 300);
    if (first > 0) {
      EXPECT_EQ(message.find("('" + std::to_string(first - 1) + "', "), std::string::npos);
    }
  }
}

// A failed statement's message gives the driver's text with its state and native code apart, and names a long
// value by its start and length without carrying it.
TEST_F(BoundRowsTest, AFailedStatementCutsItsLongValues) {
  std::vector<std::vector<Value>> rows;
  for (int k = 0; k < 10; ++k) rows.push_back({std::to_string(k), "n", "1", "x"});
  rows[4][1] = std::string(30000, 'v');
  for (Status const& status : {bound("ViaBound", rows), literal("ViaText", rows)}) {
    std::string const& message = status.text.str();
    ASSERT_FALSE(status.ok());
    EXPECT_NE(message.find("String or binary data would be truncated. (SQLSTATE "), std::string::npos) << message;
    EXPECT_NE(message.find(", native error "), std::string::npos) << message;
    EXPECT_NE(message.find("('4', '" + std::string(SqlText::EchoedLiteral, 'v') + "...' (30000 bytes), '1'"),
              std::string::npos)
        << message;
    EXPECT_LT(message.size(), 2000u);
  }
}

}  // namespace
}  // namespace VX
