// The command-line table, and which add-in a run registers or removes for each form of the switches.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "table/Cell.h"
#include "table/Table.h"
#include "tools/xlsetup/Installer.h"
#include "tools/xlsetup/tests/InstallerRegistry.h"

namespace {

using namespace VX::XlSetup;
using namespace VX::XlSetup::testing;
using VX::Cell;
using VX::Ptr;
using VX::Str;
using VX::Table;

// argv as a program receives it, the program's name first.
struct Argv {
  Argv(std::initializer_list<char const*> args) : texts{"xlSetup"} {
    texts.insert(texts.end(), args.begin(), args.end());
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(texts.size()); }
  char** argv() { return pointers.data(); }
  std::vector<std::string> texts;
  std::vector<char*> pointers;
};

// "key=value" for each index in order; "[Empty]" for an empty value.
std::string recorded(Table const& table) {
  std::string out;
  for (std::size_t i = 0; i < table.indices(); ++i) {
    bool const emptyCell = table.at(i, 1).isA() == VX::EmptyCell;
    out += (out.empty() ? "" : " ") + table.at(i, 0).text().str() + "=" +
           (emptyCell ? "[Empty]" : table.at(i, 1).text().str());
  }
  return out;
}

TEST(CommandLine, RecordsEachSwitchWithItsValue) {
  struct Case {
    std::initializer_list<char const*> args;
    char const* table;
  } const cases[] = {
      {{"/A", "xlGrid.xll"}, "/A=xlGrid.xll"},
      {{"/A", "/R"}, "/A= /R="},                        // a switch is never another's value
      {{"/R", "[Empty]"}, "/R=[Empty]"},                // the text makes an empty cell
      {{"/a", "x.xll", "/U", "Ye"}, "/a=x.xll /U=Ye"},  // recorded as typed
      {{"/A", "one", "/A", "two"}, "/A=two"},           // one index, the later value
      {{"stray", "/A", "", "after"}, "/A="},            // an empty value is consumed; strays are skipped
      {{"", "/X", "12", "/R"}, "/X=12 /R="},
  };
  for (Case const& c : cases) {
    Argv argv(c.args);
    Ptr<Table> table = VX::makePtr<Table>(Str("Command Line arguments"));
    EXPECT_TRUE(parseCommandLine(argv.argc(), argv.argv(), table).ok());
    EXPECT_EQ(recorded(*table), c.table) << argv.texts[1];
  }
  Argv number({"/X", "12"});
  Ptr<Table> table = VX::makePtr<Table>(Str("Command Line arguments"));
  parseCommandLine(number.argc(), number.argv(), table).ignore();
  EXPECT_EQ(table->at(0, 1).isA(), Cell(12.0).isA());
}

class Run : public InstallerRegistry {};

// The switches decide the add-in and whether it is registered or removed; the list shows which.
TEST_F(Run, SwitchFormsChooseTheAddinAndTheAction) {
  struct Case {
    std::initializer_list<char const*> args;
    char const* listed;  // the one value in the list afterwards; "" for none
  } const cases[] = {
      {{}, "\"Grid_xla.xlam\""},
      {{"/A", "xlGrid.XLL"}, "/R \"xlGrid.XLL\""},
      {{"/a", "xlGrid.xll"}, "\"Grid_xla.xlam\""},  // lower case is not "/A"
      {{"/A", "/R"}, ""},                           // "/A" empty: the default add-in is removed
      {{"/R", "[Empty]"}, "\"Grid_xla.xlam\""},     // registers
      {{"/R"}, ""},
  };
  for (Case const& c : cases) {
    freshRegistry();
    installExcel();
    bool const removes = std::string(c.listed).empty();
    if (removes) set(VX::Reg::Hive::User, Options, "OPEN", "\"Grid_xla.xlam\"");
    Argv argv(c.args);
    VX::Status status = runInstaller(argv.argc(), argv.argv());
    EXPECT_TRUE(status.ok()) << status.message(true);
    Values after = values(VX::Reg::Hive::User, Options);
    if (removes)
      EXPECT_TRUE(after.empty());
    else
      EXPECT_EQ(after, (Values{{"OPEN", c.listed}}));
  }
}

TEST_F(Run, RefusesAnAddinWithAFolderBeforeReadingTheRegistry) {
  for (char const* addin : {"addins/xlGrid.xll", "C:\\AddIns\\xlGrid.xll"}) {
    Argv argv({"/A", addin});
    VX::Status status = runInstaller(argv.argc(), argv.argv());
    EXPECT_EQ(status.message(true), std::string("#Err: The add-in ") + addin + " must be a file name without a folder");
    EXPECT_EQ(exitCode(status), 3);
  }
}

// The start-up entry is one quoted line: a name that would end the quote or the line is refused, nothing written.
TEST_F(Run, RefusesAnAddinNameThatWouldBreakItsStartUpEntry) {
  freshRegistry();
  installExcel();
  for (char const* addin :
       {"x\"y.xll", "x\ny.xll", "x\ry.xll", "x\ty.xll", "x\x7fy.xll", "x\u2028y.xll", "x\u0085y.xll"}) {
    Argv argv({"/A", addin});
    VX::Status status = runInstaller(argv.argc(), argv.argv());
    EXPECT_EQ(status.message(true), "#Err: The add-in name must hold no double quote, control character or line end")
        << addin;
    EXPECT_EQ(exitCode(status), 3);
    EXPECT_TRUE(values(VX::Reg::Hive::User, Options).empty());
  }
  Argv accepted({"/A", "Grid \u00e9t\u00e9 (2).xll"});
  EXPECT_TRUE(runInstaller(accepted.argc(), accepted.argv()).ok());
}

TEST(ExitCode, IsMinusTheCodeOrThreeForAnUncodedFailure) {
  EXPECT_EQ(exitCode(VX::Status()), 0);
  EXPECT_EQ(exitCode(VX::Status::makeError("x", 1)), -1);
  EXPECT_EQ(exitCode(VX::Status::makeError("x", 2)), -2);
  EXPECT_EQ(exitCode(VX::Status::makeError("x", -1)), 1);
  EXPECT_EQ(exitCode(VX::Status::makeError("x", 0)), 3);
}

}  // namespace
