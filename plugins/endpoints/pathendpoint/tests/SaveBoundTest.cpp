// Honest saves just inside their bound and a shared text past it, through each file form's own entry point
// (setProtocolStream) onto a sink that holds its limit as a file sink does: tables whose files pass 2^28 bytes
// save whole, and a text held by many cells is weighed as written at each of them. In a process of its own,
// under a limit on the address space: its tables hold hundreds of megabytes.
#include <gtest/gtest.h>

#include <string>

#include "include/LibraryFactory.h"
#include "stream/Protocol.h"
#include "stream/testing/CountingSink.h"
#include "stream/testing/MemorySink.h"
#include "table/Table.h"
#include "table/TableWalk.h"
#include "table/testing/AddressLimit.h"

using namespace VX;
using namespace VX::testing;

namespace {

struct Form {
  char const* name;
  int revision;
};
constexpr Form Forms[] = {{"PlainText", 2}, {"PlainText", 1}, {"TaggedXML", 1}};

constexpr std::size_t Floor = TablePathCount::ByteBoundFloor;

// One index of count texts of length bytes each, no two alike and none shared.
Ptr<Table> longTexts(std::size_t count, std::size_t length) {
  Ptr<Table> table = makePtr<Table>(Str("Texts"));
  table->at(Str("t"), 0) = Cell("t");
  for (std::size_t j = 1; j <= count; ++j)
    table->at(std::size_t(0), j) = Cell::ofText(Str(std::string(length, char('a' + j % 26))));
  return table;
}

// A cell holding table.
Ptr<Table> holding(Ptr<Table> const& table) {
  Ptr<Table> outer = makePtr<Table>(Str("Outer"));
  outer->at(Str("o"), 1) = Cell(table);
  return outer;
}

// One index of items cells that all hold one text of length bytes, as a fill of a range makes them.
Ptr<Table> sharedText(std::size_t items, std::size_t length) {
  Ptr<Table> table = makePtr<Table>(Str("Filled"));
  table->at(Str("f"), 0) = Cell("f");
  Cell const text = Cell::ofText(Str(std::string(length, 'x')));
  for (std::size_t j = 1; j <= items; ++j) table->at(std::size_t(0), j) = text;
  return table;
}

Ptr<Table> persistence() {
  Ptr<Table> p = makePtr<Table>(Str("Persistence"));
  p->at(Str("Name"), 1) = Cell("T");
  return p;
}

// A save of table in form onto a fresh counting sink; its bytes in written.
Status save(Form const& form, Ptr<Table> table, std::size_t& written) {
  Ptr<Protocol> protocol = LibraryFactory<Protocol>::create(Str(form.name), form.revision);
  if (protocol.isNull()) return Status::makeError(Str("no protocol"));
  Ptr<CountingSink> sink = makePtr<CountingSink>();
  Status status = protocol->setProtocolStream(Ptr<Sink>(sink), persistence(), table);
  written = sink->bytes;
  return status;
}

}  // namespace

class SaveBound : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    for (Form const& form : Forms)
      ASSERT_FALSE(LibraryFactory<Protocol>::create(Str(form.name), form.revision).isNull());
  }
};

// 70 texts of 4 MB, each once: 280 MB, past the floor of what any table may write, in the saved table (whose
// texts the weighing leaves unread and the writer lets through) and in a table within it (weighed, so that the
// table may write 64 times that, beside the persistence table's floor).
TEST_F(SaveBound, TablesPastTheFloorSaveWhole) {
  if (sanitized()) GTEST_SKIP() << "gigabytes written in all: run in the normal build";
  AddressLimit limit(std::size_t(3) << 30);
  std::size_t const count = 70, length = std::size_t(4) << 20;
  ASSERT_GT(count * length, Floor);
  for (Form const& form : Forms) {
    for (bool nested : {false, true}) {
      SCOPED_TRACE(std::string(form.name) + " " + std::to_string(form.revision) + (nested ? " nested" : ""));
      Ptr<Table> texts = longTexts(count, length);
      std::size_t written = 0;
      Status status = save(form, nested ? holding(texts) : texts, written);
      EXPECT_TRUE(status.ok()) << status.text;
      EXPECT_GT(written, count * length);
      EXPECT_LT(written, count * length + (std::size_t(1) << 20));
    }
  }
}

// One text of 30,000 bytes in 1,000,000 cells holds 16 MB and its text once, and would write 30 GB: refused
// before the first byte in every form, the message saying what carries it. 8,000 such cells (240 MB) save.
TEST_F(SaveBound, ATextHeldByManyCellsIsWeighedAtEach) {
  AddressLimit limit(std::size_t(2) << 30);
  for (Form const& form : Forms) {
    SCOPED_TRACE(std::string(form.name) + " " + std::to_string(form.revision));
    std::size_t written = 1;
    Status status = save(form, sharedText(1000000, 30000), written);
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(written, 0u);
    EXPECT_NE(status.text.str().find(TablePathCount::SharedText), std::string::npos) << status.text;

    status = save(form, sharedText(8000, 30000), written);
    EXPECT_TRUE(status.ok()) << status.text;
    EXPECT_GT(written, std::size_t(8000) * 30000);
  }
}

// A file of long texts repeated down an index (26 texts of 2,000 bytes in 140,000 rows: 280 MB) loads as texts of
// their own, so it saves back in its form: texts shared by the reader would count once in what the loaded table
// holds, a few megabytes, and the save back would be refused.
TEST_F(SaveBound, AFileOfLongRepeatedTextsSavesBackAsItWasRead) {
  if (sanitized()) GTEST_SKIP() << "gigabytes written in all: run in the normal build";
  AddressLimit limit(std::size_t(3) << 30);
  Form const& form = Forms[0];
  Ptr<Protocol> protocol = LibraryFactory<Protocol>::create(Str(form.name), form.revision);
  Ptr<MemorySink> file = makePtr<MemorySink>();
  Ptr<Table> texts = longTexts(140000, 2000);
  Status status = protocol->setProtocolStream(Ptr<Sink>(file), persistence(), texts);
  ASSERT_TRUE(status.ok()) << status.text;
  ASSERT_GT(file->text.size(), Floor);
  Ptr<Table> loaded;
  status = protocol->getProtocolStream(Ptr<Sink>(file), persistence(), loaded, false);
  ASSERT_TRUE(status.ok()) << status.text;
  ASSERT_EQ(loaded->items(), 140001u);
  file = Ptr<MemorySink>();
  texts = Ptr<Table>();
  std::size_t written = 0;
  status = save(form, loaded, written);
  EXPECT_TRUE(status.ok()) << status.text;
  EXPECT_GT(written, Floor);
}
