#pragma once
// A home of the test's own, laid out by the arena set-up (the user's property file and the arenas' folders), for
// the real add-in loaded by the headless host; and the bytes of a file it wrote. The test is given the set-up's
// path as XLGRID_ARENA_SETUP.
#include "platform/xlhost/AddinHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace xlgridtest {

// The fresh folder name in the test's sandbox, laid out as a user's home with the demo's arenas.
inline std::filesystem::path arenaHome(char const* name) {
  std::filesystem::path const home = std::filesystem::path(std::getenv("VX_TEST_SANDBOX")) / name;
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home);
  EXPECT_EQ(std::system(("\"" XLGRID_ARENA_SETUP "\" \"" + home.string() + "\" >/dev/null").c_str()), 0);
  return home;
}

// What the add-in is loaded with so that it reads and writes under home alone.
inline xlhost::LoadOptions homeOptions(std::filesystem::path const& home) {
  return {{{"HOME", home.string()},
           {"XDG_CONFIG_HOME", (home / ".config").string()},
           {"XDG_DATA_HOME", (home / ".local/share").string()}}};
}

inline std::string readAll(std::filesystem::path const& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace xlgridtest
