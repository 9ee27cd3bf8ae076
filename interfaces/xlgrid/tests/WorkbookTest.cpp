// Workbooks run with the real add-in in the headless host, each under a fresh home, against their golden output
// (times masked), as xlrun prints them.
#include "platform/xlhost/AddinHost.h"
#include "platform/xlhost/Runner.h"
#include "platform/xlhost/WorkbookFile.h"
#include "table/Cell.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Keeps the core library loaded across the add-in's unloads, as the spreadsheet process keeps what it loaded.
VX::Cell const pinsTheCore;

std::string readFile(fs::path const& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Workbook : public ::testing::TestWithParam<char const*> {};

}  // namespace

// The parameter is the workbook's path in the add-in's folder, without ".wbk"; the golden output is beside it.
TEST_P(Workbook, ShowsItsGoldenOutput) {
  fs::path const book = fs::path(XLGRID_SOURCE_DIR) / GetParam();
  // The program also runs under valgrind beside itself: each process keeps its own homes.
  fs::path const home =
      fs::path(std::getenv("VX_TEST_SANDBOX")) / (book.filename().string() + "-home-" + std::to_string(getpid()));
  fs::remove_all(home);
  fs::create_directories(home);
  std::ifstream in(book.string() + ".wbk", std::ios::binary);
  ASSERT_TRUE(in);
  xlhost::WorkbookFile file = xlhost::parseWorkbook(book.filename().string() + ".wbk", in);

  xlhost::AddinHost host;
  ASSERT_TRUE(host.load(XLGRID_ADDIN, {{{"HOME", home.string()},
                                        {"XDG_CONFIG_HOME", (home / ".config").string()},
                                        {"XDG_DATA_HOME", (home / ".local/share").string()}}}))
      << host.loadError();
  std::ostringstream out, err;
  EXPECT_EQ(xlhost::runWorkbook(host, file, out, err, xlhost::RunOptions{true}), xlhost::RunComplete) << err.str();
  EXPECT_NO_THROW(host.unload());
  EXPECT_EQ(out.str(), readFile(book.string() + ".out"));
}

INSTANTIATE_TEST_SUITE_P(Addin, Workbook,
                         ::testing::Values("tests/data/creation", "tests/data/access", "tests/data/structural",
                                           "tests/data/arithmetic", "demo/prices", "tests/data/properties",
                                           "tests/data/store", "tests/data/persistence"));
