#pragma once
// The real add-in loaded by the headless host under a fresh home of the test's own (the add-in reads its folders
// while it loads), unloaded after the test.
#include "platform/xlhost/AddinHost.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class AddinFixture : public ::testing::Test {
protected:
  void SetUp() override {
    // The program also runs under valgrind beside itself: each process keeps its own homes.
    home =
        std::filesystem::path(std::getenv("VX_TEST_SANDBOX")) /
        (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    load();
  }
  void TearDown() override {
    if (host.loaded()) {
      EXPECT_NO_THROW(host.unload());
    }
  }
  xlhost::LoadOptions options() const {
    return xlhost::LoadOptions{{{"HOME", home.string()},
                                {"XDG_CONFIG_HOME", (home / ".config").string()},
                                {"XDG_DATA_HOME", (home / ".local/share").string()}}};
  }
  void load() { ASSERT_TRUE(host.load(XLGRID_ADDIN, options())) << host.loadError(); }
  // The folder of the user's own property file.
  std::filesystem::path propertyLocation() const { return home / ".config/Morvane Software"; }

  std::filesystem::path home;
  xlhost::AddinHost host;
};
