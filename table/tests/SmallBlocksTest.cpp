// The memory vx keeps for cells goes back when vx is unloaded. This program does not link vx: it loads vx
// with a module, fills a table of a million texts, drops it and unloads the module.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

long residentKilobytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

bool mapped(std::string const& name) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find(name) != std::string::npos) return true;
  return false;
}

}  // namespace

TEST(SmallBlocks, CellMemoryGoesBackWhenVxIsUnloaded) {
  char const* path = std::getenv("SMALL_BLOCKS_MODULE");
  ASSERT_NE(path, nullptr);
  ASSERT_FALSE(mapped("libvx.so"));
  long const before = residentKilobytes();
  for (int round = 0; round < 2; ++round) {
    void* module = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << ::dlerror();
    auto fill = reinterpret_cast<std::size_t (*)(std::size_t)>(::dlsym(module, "fillAndDrop"));
    ASSERT_NE(fill, nullptr);
    constexpr std::size_t texts = 1000000;  // about 64 MB of text cells
    EXPECT_EQ(fill(texts), texts);
    ASSERT_EQ(::dlclose(module), 0);
    ASSERT_FALSE(mapped("libvx.so")) << "vx stayed loaded";
    // Under the sanitizers freed memory waits in quarantine: only the unloading is seen there.
    if (!std::getenv("VX_SANITIZED")) {
      EXPECT_LT(residentKilobytes() - before, 24 * 1024) << "round " << round;
    }
  }
}
