// A worksheet range read whole by Create, through the real add-in, in a process of its own under a limit on its
// address space: a range past what a table may hold is refused from its size alone, before a cell is read.
#include "interfaces/xlgrid/tests/AddinFixture.h"
#include "platform/xlhost/Address.h"
#include "table/Cell.h"
#include "table/testing/AddressLimit.h"

#include <gtest/gtest.h>

#include <string>

using namespace xlhost;
using VX::testing::AddressLimit;

namespace {

// Keeps the core library loaded across the add-in's unloads, as the spreadsheet process keeps what it loaded.
VX::Cell const pinsTheCore;

class RangeSize : public AddinFixture {};

TEST_F(RangeSize, ARangePastWhatATableHoldsIsRefusedBeforeItsCellsAreRead) {
  // Values at the corners, so a read would have cells to make all the way.
  host.put("Data", "A1", {{"first"}});
  host.put("Data", "XFD1048576", {{"last"}});
  host.put("Data", "XFD4097", {{"edge"}});
  auto range = [&](char const* area) {
    Ref ref{host.workbook().sheet("Data").id, {}};
    parseArea(area, ref.area);
    return Value::reference(ref);
  };
  // A call that works, so that what the add-in makes once is made before the limit.
  Value made = host.call("VXTable_Create", {"Small", range("A1:B2")}, Caller::cell("Calc", "A1"));
  ASSERT_EQ(made.text().find("#Err"), std::string::npos) << made.literal();

  struct Case {
    char const* area;
    char const* count;
  } const cases[] = {
      {"A1:XFD1048576", "17179869184"},  // the whole sheet
      {"A1:XFD4097", "67125248"},        // a row more than 2^26 cells
  };
  for (Case const& c : cases) {
    Value shown;
    {
      AddressLimit limit(std::size_t(64) << 20);
      shown = host.call("VXTable_Create", {"T", range(c.area)}, Caller::cell("Calc", "B1"));
    }
    EXPECT_EQ(shown.literal(), Value(std::string("#Err - Failed to create table : Range ") + c.area + " holds " +
                                     c.count + " cells: a table read from a range holds at most 67108864")
                                   .literal());
  }
}

}  // namespace
