/*
 * Checks Ptr, a shared pointer whose block counts shares, names where it was made and holds the
 * deleter that destroys the object. The tests follow the share count through copy, move, self and
 * cross assignment, base and const conversions, casts, and a hollow block made from a null
 * pointer. Each Tracked is given an int that reaches 1 once it is destroyed. One test loads a
 * module with dlopen and checks that the deleter's code lies in it. Two more pass text cells
 * between threads to check that the memory cells recycle is neither lost nor shared.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "table/Cell.h"
#include "table/Except.h"
#include "table/Ptr.h"
#include "table/tests/Tracked.h"

using VX::Ptr;
using VX::test::Tracked;
using VX::test::TrackedChild;

TEST(Ptr, SharesCountAndDestroysOnLastRelease) {
  int destroyed = 0;
  Ptr<Tracked> a = VX::makePtr<Tracked>(&destroyed);
  EXPECT_EQ(a.useCount(), 1u);
  // location() names where the block was made: "app" for the test program here, "testdll" for the
  // loaded module below.
  EXPECT_STREQ(a.block()->location(), "app");
  {
    Ptr<Tracked> b = a;
    EXPECT_EQ(a.useCount(), 2u);
    // Assigning a share of the same block, or the pointer to itself, leaves the count at two and
    // destroys nothing.
    b = a;  // same block: nothing changes
    EXPECT_EQ(a.useCount(), 2u);
    b = b;
    EXPECT_EQ(a.useCount(), 2u);
  }
  EXPECT_EQ(a.useCount(), 1u);
  EXPECT_EQ(destroyed, 0);
  a = Ptr<Tracked>();  // empty source releases the last share
  EXPECT_EQ(destroyed, 1);
  EXPECT_TRUE(a.isNull());
  EXPECT_EQ(a.block(), nullptr);
}

TEST(Ptr, AssignmentReleasesOldObject) {
  int first = 0, second = 0;
  Ptr<Tracked> a = VX::makePtr<Tracked>(&first);
  Ptr<Tracked> b = VX::makePtr<Tracked>(&second);
  a = b;
  EXPECT_EQ(first, 1);
  EXPECT_EQ(b.useCount(), 2u);
  // A move hands the share over: the source turns empty and the count stays at two.
  Ptr<Tracked> moved = std::move(a);
  EXPECT_TRUE(a.isNull());
  EXPECT_EQ(b.useCount(), 2u);
  b.reset();
  // release() on the last share destroys the object, as reset() would, so second counts one
  // destruction.
  moved.release();
  EXPECT_EQ(second, 1);
}

namespace {
// Each node owns the next through a Ptr, so freeing one node frees the Ptr being moved or copied
// from.
struct Node {
  virtual ~Node() = default;
  Ptr<Node> next;
};
}  // namespace

TEST(Ptr, MoveFromInsideTheReleasedObject) {
  Ptr<Node> head = VX::makePtr<Node>();
  head->next = VX::makePtr<Node>();
  head->next->next = VX::makePtr<Node>();
  Node* third = head->next->next.get();
  head = std::move(head->next);  // the source lives in the node this share releases
  head = head->next;             // the same by copy
  EXPECT_EQ(head.get(), third);
  // Each node head leaves behind is freed, leaving the third node with one share.
  EXPECT_EQ(head.useCount(), 1u);
}

TEST(Ptr, BlockWithoutObjectIsEmptyAndNeverLeaks) {
  // A null raw pointer still gets a block with a count of one, though it points at nothing.
  Ptr<Tracked> hollow(static_cast<Tracked*>(nullptr));
  EXPECT_TRUE(hollow.isNull());
  ASSERT_NE(hollow.block(), nullptr);
  Ptr<Tracked> copy = hollow;  // takes no share
  EXPECT_EQ(copy.block(), nullptr);
  EXPECT_EQ(hollow.useCount(), 1u);
  int destroyed = 0;
  hollow = VX::makePtr<Tracked>(&destroyed);  // the hollow block is freed (valgrind checks)
  EXPECT_EQ(hollow.useCount(), 1u);
  Ptr<Tracked> again(static_cast<Tracked*>(nullptr));
  // Assigning an empty Ptr frees the hollow block and leaves no block at all.
  again = Ptr<Tracked>();
  EXPECT_EQ(again.block(), nullptr);
}

TEST(Ptr, ConvertsToBaseAndConstAndCastsBack) {
  int destroyed = 0;
  Ptr<TrackedChild> child = VX::makePtr<TrackedChild>(&destroyed);
  Ptr<Tracked> base = child;
  Ptr<Tracked const> readOnly = base;
  // Conversions and casts share one count: child, base and readOnly make three, and the two casts
  // below bring it to five.
  EXPECT_EQ(child.useCount(), 3u);
  Ptr<TrackedChild> back = base.dynamicCast<TrackedChild>();
  EXPECT_EQ(back.get(), child.get());
  Ptr<Tracked> writable = readOnly.constCast<Tracked>();
  EXPECT_EQ(child.useCount(), 5u);
  child.reset(), base.reset(), back.reset(), writable.reset();
  EXPECT_EQ(destroyed, 0);
  readOnly.reset();
  // Only the last share, whatever its type, destroys the object.
  EXPECT_EQ(destroyed, 1);
}

TEST(Ptr, MemberAccessOnEmptyThrowsStandardException) {
  Ptr<Tracked> empty;
  bool caughtAsExcept = false;
  // The empty-pointer error is a std::exception but not a VX::Except, so the inner handler is
  // passed over and FAIL is never reached.
  try {
    try {
      (void)empty->destroyed;
    } catch (VX::Except&) {
      caughtAsExcept = true;
    }
    FAIL() << "no exception";
  } catch (std::exception const& e) {
    EXPECT_STREQ(e.what(), "Empty Pointer");
  }
  EXPECT_FALSE(caughtAsExcept);
}

TEST(Ptr, ObjectIsDestroyedByTheModuleThatMadeIt) {
  // The module's path comes from the environment; its makeTracked fills a Ptr from inside the
  // module.
  char const* path = std::getenv("PTR_TEST_MODULE");
  ASSERT_NE(path, nullptr);
  void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto make = reinterpret_cast<void (*)(Ptr<Tracked>*, int*)>(dlsym(module, "makeTracked"));
  ASSERT_NE(make, nullptr);
  int destroyed = 0;
  Ptr<Tracked> object;
  make(&object, &destroyed);
  ASSERT_FALSE(object.isNull());
  EXPECT_STREQ(object.block()->location(), "testdll");
  Dl_info info{};
  // dladdr finds which loaded file holds the block's deleter, and that file must be the test
  // module.
  ASSERT_NE(dladdr(reinterpret_cast<void*>(object.block()->deleter()), &info), 0);
  EXPECT_NE(std::strstr(info.dli_fname, "ptr_test_module"), nullptr) << info.dli_fname;
  Ptr<Tracked> second = object;
  object.reset();
  second.reset();  // last share dropped here, in the test program
  EXPECT_EQ(destroyed, 1);
  // The module is closed only after the last share is gone, so the deleter's code is still loaded
  // when it runs.
  dlclose(module);
}

// Cells recycle their memory; text cells made here and dropped on another thread while this thread keeps
// making its own, and text cells made on another thread and dropped here, must neither lose nor share a block.
TEST(Ptr, CellsMadeAndDroppedOnTwoThreadsStaySound) {
  constexpr int count = 20000;
  std::vector<VX::Cell> handed, made;
  for (int i = 0; i < count; ++i) handed.emplace_back(VX::Str("handed" + std::to_string(i)));
  std::thread maker([&] {
    for (int i = 0; i < count; ++i) made.emplace_back(VX::Str("made" + std::to_string(i)));
  });
  maker.join();
  // handed were made here and are dropped on dropper while this thread makes more cells; made were
  // made on maker and are dropped here in round 1.
  std::thread dropper([&] { handed.clear(); });
  for (int round = 0; round < 4; ++round) {
    if (round == 1) made.clear();
    std::vector<VX::Cell> mine;
    for (int i = 0; i < count; ++i)
      mine.emplace_back(i % 2 ? VX::Cell(double(i)) : VX::Cell(VX::Str("t" + std::to_string(i))));
    for (int i = 0; i < count; ++i) {
      double value = -1;
      if (i % 2) {
        ASSERT_TRUE(mine[i].get(value).ok());
        ASSERT_EQ(value, double(i));
      } else {
        ASSERT_EQ(mine[i].text().str(), "t" + std::to_string(i));
      }
    }
  }
  dropper.join();
  EXPECT_TRUE(handed.empty());
}

// Cells made here and dropped on another thread go back to this thread's blocks: the cells made next
// must each get a block of their own.
TEST(Ptr, CellsDroppedOnAnotherThreadLeaveTheirBlocksSound) {
  constexpr int count = 20000;
  for (int round = 0; round < 3; ++round) {
    std::vector<VX::Cell> made;
    for (int i = 0; i < count; ++i) made.emplace_back(VX::Str("t" + std::to_string(i)));
    // The join waits until every cell is dropped on the other thread before this thread makes the
    // next ones.
    std::thread([&] { made.clear(); }).join();
    std::vector<VX::Cell> again;
    // Distinct object addresses show that no two new cells share a block.
    std::set<VX::CellImplementation const*> objects;
    for (int i = 0; i < count; ++i) {
      again.emplace_back(VX::Str("u" + std::to_string(i)));
      objects.insert(again.back().object());
    }
    EXPECT_EQ(objects.size(), std::size_t(count));
    for (int i = 0; i < count; ++i) ASSERT_EQ(again[i].text().str(), "u" + std::to_string(i));
  }
}
