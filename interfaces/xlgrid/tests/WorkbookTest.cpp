// Workbooks run by xlrun with the real add-in, each under a fresh home, against their golden output (times masked).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string readFile(fs::path const& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// xlrun's standard output for the workbook; its exit status must be 0.
std::string run(std::string const& workbook) {
  fs::path home = fs::path(std::getenv("VX_TEST_SANDBOX")) / (workbook + "-home");
  fs::remove_all(home);
  fs::create_directories(home);
  std::string command = std::string("'") + XLRUN + "' --addin '" + XLGRID_ADDIN + "' --home '" + home.string() +
                        "' --mask-times '" + XLGRID_TEST_DATA + "/" + workbook + ".wbk'";
  FILE* p = popen(command.c_str(), "r");
  EXPECT_NE(p, nullptr);
  std::string text;
  char buffer[4096];
  for (std::size_t n; p && (n = fread(buffer, 1, sizeof buffer, p)) > 0;) text.append(buffer, n);
  EXPECT_EQ(p ? pclose(p) : -1, 0) << command;
  return text;
}

class Workbook : public ::testing::TestWithParam<char const*> {};

}  // namespace

TEST_P(Workbook, ShowsItsGoldenOutput) {
  EXPECT_EQ(run(GetParam()), readFile(fs::path(XLGRID_TEST_DATA) / (std::string(GetParam()) + ".out")));
}

INSTANTIATE_TEST_SUITE_P(Addin, Workbook, ::testing::Values("creation", "access", "structural", "arithmetic"));
