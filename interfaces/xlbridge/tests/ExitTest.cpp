// The process ends with tables in the add-in's store and a static clean-up object, as the add-in's host process
// does: the exit must be clean, every table released (checked under valgrind).
#include <gtest/gtest.h>

#include "interfaces/xlbridge/XLGridStore.h"

namespace {

XLGridStoreClear clearAtExit;

TEST(XLGridStoreExitTest, TablesStillStoredAtExit) {
  VX::Ptr<XLGridStore> store = XLGridStore::get();
  ASSERT_FALSE(store.isNull());
  for (int i = 1; i <= 3; ++i) {
    VX::Ptr<VX::Table> table = VX::makePtr<VX::Table>(VX::Str("Kept"));
    table->at(0, 0) = VX::Cell(VX::makePtr<VX::Table>(VX::Str("Nested")));
    store->add(XLMoniker("Kept", "Exit", i), table).ignore();
  }
  VX::Ptr<VX::Table> found;
  EXPECT_TRUE(store->find(XLMoniker("Kept", "Exit", 3), found).ok());
}

}  // namespace
