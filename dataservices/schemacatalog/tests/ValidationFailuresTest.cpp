// What a validation lists is bounded: a table that fails at every place it spans, far beyond the cells it holds,
// lists ValidationRun::MaxFailures failures and then stops, in a process of its own under a limit on the address
// space; a validation with exactly that many failures lists them all.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "dataservices/schemacatalog/SchemaCatalog.h"
#include "dataservices/schemacatalog/ValidationRun.h"
#include "dataservices/schemacatalog/tests/SchemaTables.h"
#include "table/testing/AddressLimit.h"

using namespace schema_test;
using VX::testing::AddressLimit;

namespace {

std::string key(std::size_t i) { return "K" + std::to_string(i); }

// count indices keyed K0, K1, ..., the last item of K0 at row last (a text), the others their key alone; and a
// schema holding each key as a mandatory text.
struct Case {
  Ptr<Table> data, schema;
};

Case padded(std::size_t count, std::size_t last) {
  Case made{makePtr<Table>(Str("Data")), makePtr<Table>(Str("Schema"))};
  for (std::size_t i = 0; i < count; ++i) made.data->store(i, 0, Cell::ofText(Str(key(i))));
  made.data->store(0, last, Cell::ofText(Str("x")));
  char const* const columns[] = {"Index", "Type", "Mandatory"};
  for (std::size_t c = 0; c < 3; ++c) made.schema->store(c, 0, Cell(Str(columns[c])));
  for (std::size_t i = 0; i < count; ++i) {
    made.schema->store(0, i + 1, Cell::ofText(Str(key(i))));
    made.schema->store(1, i + 1, Cell::ofText(Str("String")));
    made.schema->store(2, i + 1, Cell(Str("TRUE")));
  }
  return made;
}

}  // namespace

// 8,192 keyed indices and one item at row 8,191 (a 202,698-byte file) fail at 67 million empty places under
// mandatory keys: the first MaxFailures are listed, then the validation stops and says so.
TEST(ValidationFailures, AValidationStopsAfterTheMostFailuresItLists) {
  if (VX::testing::sanitized()) GTEST_SKIP() << "a million failure rows";
  Case const c = padded(8192, 8191);
  Ptr<Table> errors;
  Status status;
  {
    AddressLimit limit(std::size_t(2) << 30);
    status = SchemaCatalog::ValidateTable(in(c.data), in(c.schema), 1, Ptr<Table const>(), false, errors);
  }
  EXPECT_EQ(status.text.str(), ValidationRun::Stopped);
  ASSERT_FALSE(errors.isNull());
  ASSERT_EQ(errors->items(), ValidationRun::MaxFailures + 2);  // the key row, the failures, the stop
  EXPECT_EQ(errors->at(Str("Xpath"), 1).text().str(), "/K0[1]");
  EXPECT_EQ(errors->at(Str("Validation Failure"), 1).text().str(), "mandatory field is empty");
  EXPECT_EQ(errors->at(Str("Validation Failure"), ValidationRun::MaxFailures + 1).text().str(), ValidationRun::Stopped);
}

// 128 mandatory keys over 8,193 rows, the last item of K0 a text: 8,191 + 127 * 8,192 empty places, and one key
// the schema lacks, exactly MaxFailures failures: all listed. One key more is one failure too many.
TEST(ValidationFailures, ExactlyTheMostFailuresAreAllListed) {
  if (VX::testing::sanitized()) GTEST_SKIP() << "a million failure rows";
  Case const c = padded(128, 8192);
  c.data->store(128, 0, Cell::ofText(Str("Unlisted")));
  Ptr<Table> errors;
  Status status = SchemaCatalog::ValidateTable(in(c.data), in(c.schema), 1, Ptr<Table const>(), false, errors);
  EXPECT_TRUE(status.ok()) << status.message(true);
  ASSERT_EQ(errors->items(), ValidationRun::MaxFailures + 1);
  EXPECT_EQ(errors->at(Str("Validation Failure"), ValidationRun::MaxFailures).text().str(),
            "Key 'Unlisted' not found in schema");

  c.data->store(129, 0, Cell::ofText(Str("Another")));
  status = SchemaCatalog::ValidateTable(in(c.data), in(c.schema), 1, Ptr<Table const>(), false, errors);
  EXPECT_EQ(status.text.str(), ValidationRun::Stopped);
  ASSERT_EQ(errors->items(), ValidationRun::MaxFailures + 2);
  EXPECT_EQ(errors->at(Str("Index"), ValidationRun::MaxFailures + 1).text().str(), "Another");
}
