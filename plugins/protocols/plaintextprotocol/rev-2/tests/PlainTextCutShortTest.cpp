// A plain-text file cut short at a line end must not load as a smaller table: a cut after a nested
// table's block used to give that nested table back as the whole file, with success.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "plugins/protocols/plaintextprotocol/rev-2/PlainTextProtocol.h"
#include "stream/Sink.h"
#include "table/Table.h"

using namespace VX;

namespace {

// Holds what is written and reads it back.
class TextSink : public Sink {
public:
  using Sink::read;
  using Sink::write;

  explicit TextSink(std::string text = std::string()) : text(std::move(text)) {}
  Status write(Str const& piece, bool) override {
    text += piece.str();
    return Status();
  }
  Status read(std::istream*& stream) override {
    in.str(text);
    in.clear();
    stream = &in;
    return Status();
  }
  Status reset() override { return Status(); }
  Status writeHeader(Str const& piece, bool flag) override { return write(piece, flag); }
  Status writeTrailer(Str const& piece, bool flag) override { return write(piece, flag); }

  std::string text;
  std::istringstream in;
};

Ptr<Table> fruit() {
  Ptr<Table> stock = makePtr<Table>(Str("Stock"));
  stock->at(size_t(0), 0) = Cell("Qty");
  stock->at(size_t(0), 1) = Cell(3.0);
  Ptr<Table> table = makePtr<Table>(Str("Fruit"));
  table->at(size_t(0), 0) = Cell("Item");
  table->at(size_t(0), 1) = Cell("Apple");
  table->at(size_t(1), 0) = Cell("Stock");
  table->at(size_t(1), 1) = Cell(stock);
  table->setAttribute(Str("Owner"), Cell("me")).ignore();
  return table;
}

}  // namespace

TEST(PlainTextCutShort, EveryCutAfterASectionMarkerFails) {
  PlainTextProtocol protocol;
  Ptr<Table> persistence = makePtr<Table>(Str("Persistence"));
  persistence->at(Str("Name"), 1) = Cell("Fruit");
  Ptr<Table> table = fruit();
  auto written = makePtr<TextSink>();
  ASSERT_TRUE(protocol.setProtocolStream(Ptr<Sink>(written), persistence, table).ok());
  std::string const file = written->text;

  auto load = [&](std::string const& text, Ptr<Table>& back) {
    auto sink = makePtr<TextSink>(text);
    return protocol.getProtocolStream(Ptr<Sink>(sink), persistence, back, true);
  };
  Ptr<Table> whole;
  ASSERT_TRUE(load(file, whole).ok());
  ASSERT_EQ(whole->name(), Str("Fruit"));

  // Before the data section begins, no table at all (the end point reports that); within it, an error.
  std::size_t const dataMarker = file.find("\nData\n");
  ASSERT_NE(dataMarker, std::string::npos);
  for (std::size_t end = file.find('\n'); end + 1 < file.size(); end = file.find('\n', end + 1)) {
    std::string const cut = file.substr(0, end + 1);
    Ptr<Table> back;
    Status status = load(cut, back);
    if (end <= dataMarker)
      EXPECT_TRUE(!status.ok() || back.isNull()) << cut;
    else
      EXPECT_EQ(status.state, Status::error) << cut;
  }

  // Cut right after the nested table's block: the file's own table never came.
  std::string const afterNested = file.substr(0, file.find("End\n", file.find("Name Stock")) + 4);
  Ptr<Table> back;
  EXPECT_EQ(load(afterNested, back).text, Str("Plain text ends before the end of its Data section"));

  // The same in an attribute block that stops before its end marker.
  std::string const inAttributes = file.substr(0, file.find("Attributes End\n", file.find("Data\n")));
  back = Ptr<Table>();
  EXPECT_EQ(load(inAttributes, back).text, Str("Plain text ends before the end of its Attributes section"));
}
