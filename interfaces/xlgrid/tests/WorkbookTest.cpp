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

// A workbook whose text holds the line "#setup arenas" runs in a home laid out by the arena set-up program
// (ArenaSetup.cpp): arena definitions, a dictionary arena, a validated genre and a Types genre.
bool wantsArenas(fs::path const& book) {
  std::string const text = readFile(book.string() + ".wbk");
  return text.rfind("#setup arenas\n", 0) == 0 || text.find("\n#setup arenas\n") != std::string::npos;
}

// Runs the workbook at this path in the add-in's folder, without ".wbk", against the golden output beside it.
void showsItsGoldenOutput(char const* path) {
  fs::path const book = fs::path(XLGRID_SOURCE_DIR) / path;
  // The program also runs under valgrind beside itself: each process keeps its own homes.
  fs::path const home =
      fs::path(std::getenv("VX_TEST_SANDBOX")) / (book.filename().string() + "-home-" + std::to_string(getpid()));
  fs::remove_all(home);
  fs::create_directories(home);
  if (wantsArenas(book)) {
    ASSERT_EQ(std::system(("\"" XLGRID_ARENA_SETUP "\" \"" + home.string() + "\" >/dev/null").c_str()), 0);
  }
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

class Workbook : public ::testing::TestWithParam<char const*> {};

}  // namespace

TEST_P(Workbook, ShowsItsGoldenOutput) { showsItsGoldenOutput(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Addin, Workbook,
                         ::testing::Values("tests/data/creation", "tests/data/access", "tests/data/structural",
                                           "tests/data/arithmetic", "demo/prices", "tests/data/properties",
                                           "tests/data/store", "tests/data/persistence", "tests/data/lookup",
                                           "tests/data/validation", "tests/data/reading"));

// Context validation and context actions with the schema catalogue's test Validation plug-in, in a run of its own
// whose plug-in folder holds that plug-in (XLGRID_TEST_VALIDATION set); skipped in the others.
class ContextWorkbook : public ::testing::TestWithParam<char const*> {};

TEST_P(ContextWorkbook, ShowsItsGoldenOutput) {
  if (!std::getenv("XLGRID_TEST_VALIDATION")) GTEST_SKIP() << "needs the test Validation plug-in's folder";
  showsItsGoldenOutput(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Addin, ContextWorkbook, ::testing::Values("tests/data/context"));
