#pragma once
// A fresh registry for each installer test, laid out with the registry store's set-up calls, and a look at the
// start-up list as the store holds it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/registry/Registry.h"

namespace VX::XlSetup::testing {

inline std::string const Options = "Software\\Microsoft\\Office\\16.0\\Excel\\Options";
inline std::string const Dravels = "Software\\Morvane Software\\Dravels";
inline std::string const Addins = "Software\\Morvane Software\\Addins";

// A new folder under the test program's sandbox.
inline std::string freshFolder(std::string const& label) {
  char const* sandbox = std::getenv("VX_TEST_SANDBOX");
  std::string pattern = std::string(sandbox && *sandbox ? sandbox : "/tmp") + "/" + label + ".XXXXXX";
  return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

inline void set(Reg::Hive hive, std::string const& key, std::string const& name, std::string const& value) {
  ASSERT_EQ(Reg::createKey(hive, key), Reg::Ok) << key;
  Reg::Key opened;
  ASSERT_EQ(Reg::openKey(hive, key, Reg::Access::Write, opened), Reg::Ok) << key;
  ASSERT_EQ(Reg::setValue(opened, name, value), Reg::Ok) << key << "\\" << name;
}

// Every value of the key in the order first written; empty when the key is missing.
inline std::vector<std::pair<std::string, std::string>> values(Reg::Hive hive, std::string const& key) {
  std::vector<std::pair<std::string, std::string>> all;
  Reg::Key opened;
  if (Reg::openKey(hive, key, Reg::Access::Read, opened) == Reg::Ok) Reg::enumValues(opened, all);
  return all;
}

using Values = std::vector<std::pair<std::string, std::string>>;

// Points VX_REGISTRY_DIR at a new folder for the test, so each test starts from empty hives.
class InstallerRegistry : public ::testing::Test {
protected:
  void SetUp() override {
    char const* old = std::getenv("VX_REGISTRY_DIR");
    saved = old ? old : "";
    freshRegistry();
  }
  void TearDown() override { ::setenv("VX_REGISTRY_DIR", saved.c_str(), 1); }

  // Empty hives again, for a table of cases within one test.
  void freshRegistry() {
    registryDir = freshFolder("registry");
    ASSERT_FALSE(registryDir.empty());
    ::setenv("VX_REGISTRY_DIR", registryDir.c_str(), 1);
  }

  // Excel as installed and once started: the version under the classes root and the user's empty Options key.
  static void installExcel(std::string const& curVer = "Excel.Application.16", std::string const& options = Options) {
    set(Reg::Hive::Classes, "Excel.Application\\CurVer", "", curVer);
    ASSERT_EQ(Reg::createKey(Reg::Hive::User, options), Reg::Ok);
  }

  std::string registryDir;
  std::string saved;
};

}  // namespace VX::XlSetup::testing
