/*
 * Loads the Stream library named by the STREAM_LIBRARY environment variable with dlopen. It checks
 * that the lookup type ObjectTypes appears in LookupFactory's list only while the library is
 * loaded, and that it can be created then. After dlclose it checks that ObjectTypes is gone again.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "lookup/LookupFactory.h"
#include "table/Table.h"

using namespace VX;

namespace {

bool listed(char const* name) {
  Ptr<Table> names = LK::LookupFactory::list();
  // Starts at item 1 because item 0 of each index holds its key, as the probe table writer reads
  // it.
  for (std::size_t i = 1; i < names->items(); ++i) {
    Str text;
    static_cast<Table const&>(*names).at(Str("Types"), i).get(text, 0).ignore();
    if (text == Str(name)) return true;
  }
  return false;
}

}  // namespace

// The lookup registration is the Stream library's code: it must go when the library goes.
TEST(StreamLibrary, WithdrawsObjectTypesWhenUnloaded) {
  char const* path = std::getenv("STREAM_LIBRARY");
  ASSERT_NE(path, nullptr);
  EXPECT_FALSE(listed("ObjectTypes"));
  void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  EXPECT_TRUE(listed("ObjectTypes"));
  EXPECT_FALSE(LK::LookupFactory::create(Str("ObjectTypes"), Str()).isNull());
  ASSERT_EQ(dlclose(library), 0);
  // RTLD_NOLOAD gives null only when the library is no longer resident, so this proves the unload
  // happened before the last check.
  EXPECT_EQ(dlopen(path, RTLD_NOW | RTLD_NOLOAD), nullptr);
  EXPECT_FALSE(listed("ObjectTypes"));
}
