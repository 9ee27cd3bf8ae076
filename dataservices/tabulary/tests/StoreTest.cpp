/*
 * Exercises TableStore directly: replace on add, shared find, silent remove and key order. It then
 * checks StoreFactory: one store per name within the process, and the same "xl" store seen from a
 * module loaded with dlopen from the path in STORE_PEER.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "dataservices/tabulary/StoreFactory.h"

using VX::makePtr;
using VX::Ptr;
using VX::Status;
using VX::Str;
using VX::Table;
using VX::TableStore;

namespace {

Ptr<Table> table(char const* name) { return makePtr<Table>(Str(name)); }

TEST(StoreTest, AddReplacesFindSharesRemoveForgets) {
  TableStore store;
  Ptr<Table> first = table("First");
  Ptr<Table> second = table("Second");
  EXPECT_TRUE(store.add("K", first).ok());
  EXPECT_TRUE(store.add("K", second).ok());
  EXPECT_EQ(store.map().size(), 1u);
  EXPECT_EQ(first.useCount(), 1u);  // the replaced table was released

  Ptr<Table> out;
  EXPECT_TRUE(store.find("K", out).ok());
  EXPECT_EQ(out.get(), second.get());  // the stored table itself, not a copy

  EXPECT_TRUE(store.remove("K").ok());
  EXPECT_TRUE(store.remove("K").ok());  // absent: still OK
  EXPECT_EQ(second.useCount(), 2u);     // held by second and out only
}

TEST(StoreTest, FindOfAnAbsentKeyNamesItAndLeavesTheOutput) {
  TableStore store;
  Ptr<Table> kept = table("Kept");
  Ptr<Table> out = kept;
  Status status = store.find("Prices", out);
  EXPECT_EQ(status.state, Status::error);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(status.text, Str("Prices Not Found"));
  EXPECT_EQ(out.get(), kept.get());
}

TEST(StoreTest, KeysWalkInOrder) {
  TableStore store;
  for (char const* key : {"b", "C", "a"}) store.add(key, table(key)).ignore();
  Str keys;
  for (auto const& entry : store.map()) keys.append(entry.first);
  // Keys walk in an order that puts upper-case C before a and b, as plain byte comparison would.
  EXPECT_EQ(keys, Str("Cab"));
}

TEST(StoreFactoryTest, OneStorePerNameSharedByEveryCaller) {
  Ptr<TableStore> one = StoreFactory::get("xl");
  Ptr<TableStore> two = StoreFactory::get("xl");
  ASSERT_FALSE(one.isNull());
  EXPECT_EQ(one.get(), two.get());
  one->add("T", table("T")).ignore();
  Ptr<Table> out;
  EXPECT_TRUE(two->find("T", out).ok());
  // Removing T leaves the process-wide xl store as it was for the later test that also uses it.
  one->remove("T").ignore();

  // An unseen name goes through notFound and gets a new, empty store of its own.
  Ptr<TableStore> fresh = StoreFactory::get("never seen before");
  ASSERT_FALSE(fresh.isNull());
  EXPECT_NE(fresh.get(), one.get());
  EXPECT_TRUE(fresh->map().empty());
}

// A table made by a loaded module is found here, and one stored here is found there: both reach the one store.
TEST(StoreFactoryTest, AStoreIsSharedWithALoadedModule) {
  char const* path = std::getenv("STORE_PEER");
  // The peer module's path must come from the environment; without it the test fails here.
  ASSERT_NE(path, nullptr);
  // RTLD_LOCAL keeps the peer's symbols out of global lookup, so its two functions are reached
  // only through dlsym.
  void* peer = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(peer, nullptr) << dlerror();
  auto peerAdd = reinterpret_cast<void (*)(char const*, char const*)>(dlsym(peer, "peerAdd"));
  auto peerFind = reinterpret_cast<char const* (*)(char const*)>(dlsym(peer, "peerFind"));
  ASSERT_TRUE(peerAdd && peerFind);

  peerAdd("FromPeer", "Peer Table");
  Ptr<Table> found;
  EXPECT_TRUE(StoreFactory::get("xl")->find("FromPeer", found).ok());
  EXPECT_EQ(found->name(), Str("Peer Table"));
  // Drops this test's reference, so the remove below leaves the peer-made table with no holder.
  found.reset();

  StoreFactory::get("xl")->add("FromHere", table("Here Table")).ignore();
  EXPECT_EQ(Str(peerFind("FromHere")), Str("Here Table"));
  // An absent key gives the empty string rather than a null pointer.
  EXPECT_EQ(Str(peerFind("Missing")), Str(""));

  // The peer's table goes before the peer does.
  StoreFactory::get("xl")->remove("FromPeer").ignore();
  StoreFactory::get("xl")->remove("FromHere").ignore();
  // dlclose returns 0 on success.
  EXPECT_EQ(dlclose(peer), 0);
}

}  // namespace
