// Property files that name further property files, read through the real folder end point and plain-text
// protocol: a chain far longer than a call per file could follow, and files named by several others read once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dataservices/propertyservice/Properties.h"
#include "dataservices/propertyservice/tests/Arenas.h"
#include "environment/Logs.h"
#include "plugins/endpoints/pathendpoint/tests/Sandbox.h"
#include "table/Table.h"
#include "table/tests/TestCells.h"

using namespace VX;
using namespace VX::testing;
using VX::test::arenaTable;
using VX::test::textOf;

namespace {

class PropertyDepth : public ::testing::Test {
protected:
  void SetUp() override {
    ::setenv("XDG_CONFIG_HOME", freshFolder("config").c_str(), 1);
    Logs::setStream("VX", &log, false).ignore();
    Logs::setLevel("VX", 5).ignore();
  }
  void TearDown() override {
    Logs::setLevel("VX", 4).ignore();
    Logs::setStream("VX", &std::cout, false).ignore();
  }

  // The property file at location: one arena and the locations it names.
  static void write(std::string const& location, char const* arena, std::vector<std::string> const& references) {
    Ptr<Table> table = makePtr<Table>(Str("Properties"));
    Ptr<Table> files = makePtr<Table>(Str("File Location"));
    files->at(Str("Location"), 0);
    for (std::size_t k = 0; k < references.size(); ++k) files->at(Str("Location"), k + 1) = Cell(Str(references[k]));
    table->at(Str("Configuration"), 1) = Cell(files);
    table->at(Str("Stream"), 1) = Cell(arenaTable({{arena, "/base", "Folder", 1, "PlainText", 2}}));
    Ptr<Table> stored;
    Status status = Properties::setDefaults(table, stored, Str(location), Str());
    ASSERT_TRUE(status.ok()) << status.text;
  }
  static std::vector<std::string> arenas(std::string const& location) {
    Ptr<Table> out;
    Status status = Properties::getDefaults(out, Str("Stream"), Str(location), false);
    EXPECT_TRUE(status.ok()) << status.text;
    std::vector<std::string> values;
    if (out.isNull()) return values;
    for (std::size_t j = 1; j < out->items(); ++j) values.push_back(textOf(out->get(Str("Arena"), j)));
    return values;
  }
  std::size_t count(std::string const& text) const {
    std::string const all = log.str();
    std::size_t found = 0;
    for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++found;
    return found;
  }

  std::ostringstream log;
};

// The chain's files are copies of the first one's bytes with its names replaced: writing ten thousand files
// through the audited save would take the test's whole time.
TEST_F(PropertyDepth, AChainOfTenThousandFiles) {
  std::size_t const length = 10000;
  std::string const root = freshFolder("chain");
  auto location = [&](std::size_t k) { return root + "/f" + std::to_string(100000 + k); };
  write(location(0), "Z100000", {location(1)});
  std::filesystem::path const file = std::filesystem::path("XLGrid") / "XLGridProperties.tbl";
  std::string const first = fileBytes((std::filesystem::path(location(0)) / file).string());
  ASSERT_NE(first.find("Z100000"), std::string::npos);
  for (std::size_t k = 1; k < length; ++k) {
    std::string bytes = first;
    std::string const next = k + 1 < length ? "f" + std::to_string(100001 + k) : "f-none";
    bytes.replace(bytes.find("f100001"), 7, next);
    bytes.replace(bytes.find("Z100000"), 7, "Z" + std::to_string(100000 + k));
    std::filesystem::create_directories(std::filesystem::path(location(k)) / "XLGrid");
    std::ofstream(std::filesystem::path(location(k)) / file, std::ios::binary) << bytes;
  }
  log.str("");

  std::vector<std::string> merged = arenas(location(0));
  ASSERT_EQ(merged.size(), length);
  for (std::size_t k = 0; k < length; ++k) EXPECT_EQ(merged[k], "Z" + std::to_string(100000 + length - 1 - k));
  EXPECT_EQ(count("Loaded Property File from "), length) << "each file read once";
  EXPECT_EQ(count("Failed to read default properties from " + root + "/f-none"), 1u);
  // A file further down reads its own part of the chain.
  EXPECT_EQ(arenas(location(length - 2)), (std::vector<std::string>{"Z109999", "Z109998"}));
}

TEST_F(PropertyDepth, AFileNamedByTwoOthersIsReadOnce) {
  std::string const top = freshFolder("top"), left = freshFolder("left"), right = freshFolder("right"),
                    shared = freshFolder("shared");
  write(shared, "D", {});
  write(left, "B", {shared});
  write(right, "C", {shared, top});
  write(top, "A", {left, right});
  log.str("");
  EXPECT_EQ(arenas(top), (std::vector<std::string>{"C", "D", "B", "A"}));
  EXPECT_EQ(count("Loaded Property File from " + shared), 1u);
  EXPECT_EQ(count("Property file reference cycle at " + top), 1u);
}

}  // namespace
