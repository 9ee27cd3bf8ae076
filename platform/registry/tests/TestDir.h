#pragma once
// A fresh registry folder per test: VX_REGISTRY_DIR points at it while the test runs.
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace VX::Reg::test {

std::string readFile(std::string const& path);
void writeFile(std::string const& path, std::string const& text);

class EnvVar {
public:
  EnvVar(char const* name, char const* value);  // nullptr unsets
  ~EnvVar();
  EnvVar(EnvVar const&) = delete;
  EnvVar& operator=(EnvVar const&) = delete;

private:
  std::string name_;
  std::optional<std::string> old_;
};

class RegistryDir : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  std::string file(char const* hive) const { return dir + "/" + hive + ".reg"; }

  std::string dir;
  std::optional<EnvVar> env;
};

}  // namespace VX::Reg::test
