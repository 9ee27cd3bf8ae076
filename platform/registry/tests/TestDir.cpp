/*
 * Helpers for the registry tests: whole-file read and write, an EnvVar that sets or unsets one
 * variable and puts back its earlier state when destroyed, and a fixture that gives each test a
 * fresh temporary folder named by VX_REGISTRY_DIR.
 */
#include "TestDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace VX::Reg::test {

std::string readFile(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(std::string const& path, std::string const& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

EnvVar::EnvVar(char const* name, char const* value) : name_(name) {
  // The old value is copied before setenv can overwrite it; a variable that was absent leaves old_
  // empty, so the destructor unsets it again.
  if (char const* old = std::getenv(name)) old_ = old;
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

EnvVar::~EnvVar() {
  if (old_)
    setenv(name_.c_str(), old_->c_str(), 1);
  else
    unsetenv(name_.c_str());
}

void RegistryDir::SetUp() {
  char const* sandbox = std::getenv("VX_TEST_SANDBOX");
  std::string pattern = std::string(sandbox ? sandbox : "/tmp") + "/reg.XXXXXX";
  // mkdtemp replaces the XXXXXX in place, so pattern becomes the created folder's path; a null
  // return fails the test before dir or the variable is set.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  dir = pattern;
  env.emplace("VX_REGISTRY_DIR", dir.c_str());
}

void RegistryDir::TearDown() {
  // Destroying the EnvVar restores VX_REGISTRY_DIR to what it was before SetUp; the error_code
  // overload below keeps a failed removal from throwing during teardown.
  env.reset();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace VX::Reg::test
