/*
 * Checks how an Except with a nested one prints: innermost report first, with paths cut to file
 * names. A copy keeps the report but drops the nested one. what() answers a fixed text, whether
 * the Except is thrown or not.
 */
#include <gtest/gtest.h>

#include <exception>
#include <sstream>

#include "base/Report.h"
#include "base/Status.h"
#include "table/Except.h"

TEST(Except, CopyDropsInnerAndDisplaysInnermostFirst) {
  VX::Except outer(VX::Report(VX::Status("outer", VX::Status::error, -1), "/src/a.cpp", 10));
  outer.setNested(new VX::Except(VX::Report(VX::Status("inner", VX::Status::error, -1), "b.cpp", 20)));
  std::ostringstream shown;
  shown << outer;
  EXPECT_EQ(shown.str(), "#Err: inner => b.cpp@20\n#Err: outer => a.cpp@10\n");
  VX::Except copy(outer);
  EXPECT_EQ(copy.getNested(), nullptr);
  EXPECT_EQ(copy.report.message(false), outer.report.message(false));
  EXPECT_STREQ(copy.what(), "Unknown exception");
  try {
    VX_THROW("thrown");
  } catch (std::exception const& e) {
    EXPECT_STREQ(e.what(), "Unknown exception");
  }
}
