/*
 * Checks the bridge's table store against the named store it wraps: adding under a handle,
 * replacing, finding, copying or moving a handle, clearing one domain and flushing. Each test
 * starts and ends with an empty store, and entries counts the raw keys so a test can see what the
 * wrapper did underneath.
 */
#include <gtest/gtest.h>

#include "dataservices/tabulary/StoreFactory.h"
#include "interfaces/xlbridge/XLGridStore.h"
#include "table/Except.h"

using VX::makePtr;
using VX::Ptr;
using VX::Str;
using VX::Table;

namespace {

class XLGridStoreTest : public ::testing::Test {
protected:
  void SetUp() override {
    store = XLGridStore::get();
    ASSERT_FALSE(store.isNull());
    // Flushed first so entries left by other tests do not count.
    store->flush().ignore();
  }
  void TearDown() override { store->flush().ignore(); }
  static Ptr<Table> table(char const* name) { return makePtr<Table>(Str(name)); }
  // Counts keys in the underlying store named xl, including keys added past the wrapper.
  std::size_t entries() const { return StoreFactory::get("xl")->map().size(); }

  Ptr<XLGridStore> store;
};

TEST_F(XLGridStoreTest, OneStoreOverTheNamedStoreXl) {
  EXPECT_EQ(XLGridStore::get().get(), store.get());
  store->add(XLMoniker("T", "1", 5), table("T")).ignore();
  Ptr<Table> direct;
  // A handle's key in the named store is name::[domain@address]::[TBL].
  EXPECT_TRUE(StoreFactory::get("xl")->find("T::[1@5]::[TBL]", direct).ok());
}

TEST_F(XLGridStoreTest, AddReplacesUnderTheKeyWithoutTime) {
  Ptr<Table> first = table("First"), second = table("Second");
  store->add(XLMoniker("P::[3@100001]::[TBL]10:00:00", "", 0), first).ignore();
  store->add(XLMoniker("P::[3@100001]::[TBL]11:30:00", "", 0), second).ignore();
  // Handles that differ only in the time after [TBL] share one key, so the second add replaces the
  // first.
  EXPECT_EQ(entries(), 1u);
  Ptr<Table> out;
  EXPECT_TRUE(store->find(XLMoniker("P::[3@100001]::[TBL]", "", 0), out).ok());
  EXPECT_EQ(out.get(), second.get());
  // A use count of 1 shows the store let go of the replaced table.
  EXPECT_EQ(first.useCount(), 1u);

  try {
    // An empty pointer throws VX::Except instead of returning a status.
    store->add(XLMoniker("P", "1", 1), Ptr<Table>()).ignore();
    ADD_FAILURE() << "an empty pointer was stored";
  } catch (VX::Except const& e) {
    EXPECT_EQ(e.report.text, Str("Invalid pointer to table supplied"));
  }
}

TEST_F(XLGridStoreTest, FindAndMarkOfAnAbsentHandleNameTheKey) {
  Ptr<Table> kept = table("Kept");
  Ptr<Table> out = kept;
  VX::Status status = store->find(XLMoniker("Gone", "S", 9), out);
  EXPECT_EQ(status.text, Str("Gone::[S@9]::[TBL] Not Found"));
  // A failed find leaves out pointing at what it held.
  EXPECT_EQ(out.get(), kept.get());
  status = store->mark(XLMoniker("Gone", "S", 9), XLMoniker("To", "S", 10), false);
  EXPECT_EQ(status.text, Str("Gone::[S@9]::[TBL] Not Found"));
  // Neither failed call creates a key.
  EXPECT_EQ(entries(), 0u);
}

TEST_F(XLGridStoreTest, MarkCopiesOrMoves) {
  XLMoniker a("A", "S", 1), b("B", "S", 2), c("C", "S", 3);
  store->add(a, table("T")).ignore();
  // true copies: both handles then hold one table, not two.
  EXPECT_TRUE(store->mark(a, b, true).ok());
  Ptr<Table> viaA, viaB;
  store->find(a, viaA).ignore();
  store->find(b, viaB).ignore();
  EXPECT_EQ(viaA.get(), viaB.get());  // one table under two keys
  viaA->at(0, 0) = VX::Cell(1.0);
  EXPECT_EQ(viaB->indices(), 1u);

  // false moves: the source key is gone afterwards.
  EXPECT_TRUE(store->mark(b, c, false).ok());
  Ptr<Table> out;
  EXPECT_FALSE(store->find(b, out).ok());
  EXPECT_TRUE(store->find(c, out).ok());
  // Moving a handle onto itself keeps it.
  EXPECT_TRUE(store->mark(c, XLMoniker("C::[S@3]::[TBL]12:00:00", "", 0), false).ok());
  EXPECT_TRUE(store->find(c, out).ok());
}

TEST_F(XLGridStoreTest, ClearSweepsOneDomain) {
  store->add(XLMoniker("A", "1", 1), table("A")).ignore();
  store->add(XLMoniker("B", "1", 2), table("B")).ignore();
  store->add(XLMoniker("C", "2", 1), table("C")).ignore();
  store->add(XLMoniker("Empty", "", 0), table("E")).ignore();              // Empty::[@0]::[TBL]
  store->add(XLMoniker("Odd::[x@y]::[TBL]", "", 0), table("O")).ignore();  // unparseable: stored as ::[@0]
  StoreFactory::get("xl")->add("Raw::[D@z]::[TBL]", table("R")).ignore();  // a key whose qualifier does not parse
  EXPECT_EQ(entries(), 6u);

  EXPECT_TRUE(store->clear("none").ok());
  EXPECT_EQ(entries(), 6u);
  EXPECT_TRUE(store->clear("1").ok());
  EXPECT_EQ(entries(), 4u);
  // The empty domain takes the two entries stored as ::[@0] and the raw key whose qualifier does
  // not parse, leaving only domain 2's entry.
  EXPECT_TRUE(store->clear("").ok());
  ASSERT_EQ(entries(), 1u);
  EXPECT_EQ(StoreFactory::get("xl")->map().begin()->first, Str("C::[2@1]::[TBL]"));

  EXPECT_TRUE(store->flush().ok());
  EXPECT_EQ(entries(), 0u);
}

TEST_F(XLGridStoreTest, ADestroyedClearEmptiesTheStore) {
  Ptr<Table> watched = table("W");
  store->add(XLMoniker("W", "1", 1), watched).ignore();
  { XLGridStoreClear clear; }
  EXPECT_EQ(entries(), 0u);
  // Destroying an XLGridStoreClear empties the store and drops its reference, leaving watched as
  // the only owner.
  EXPECT_EQ(watched.useCount(), 1u);
}

}  // namespace
