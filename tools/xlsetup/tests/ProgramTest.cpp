// xlSetup as a program: its output line, its exit status and the lines of its log file.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include "tools/xlsetup/tests/InstallerRegistry.h"

namespace {

using namespace VX::XlSetup::testing;
using VX::Reg::Hive;

std::string slurp(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class Program : public InstallerRegistry {
protected:
  void SetUp() override {
    InstallerRegistry::SetUp();
    dataHome = freshFolder("data");
    ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
  }

  // Runs xlSetup with the arguments (shell words); its standard output and process exit status.
  std::pair<std::string, int> run(std::string const& args) {
    std::string const out = dataHome + "/stdout";
    int status = std::system(("'" XLSETUP "' " + args + " >'" + out + "' 2>'" + dataHome + "/stderr'").c_str());
    return {slurp(out), WIFEXITED(status) ? WEXITSTATUS(status) : -1};
  }

  std::string log() const { return slurp(dataHome + "/Morvane Software/Logs/xlSetup.log"); }
  std::string errors() const { return slurp(dataHome + "/stderr"); }

  std::string dataHome;
};

TEST_F(Program, ExitStatusAndLineForEachOutcome) {
  struct Case {
    char const* curVer;  // nullptr: no Excel; "": Excel.Application without CurVer
    bool options;
    char const* line;
    int exit;
  } const cases[] = {
      {"Excel.Application.16", true, "Exit code is OK\n", 0},
      {nullptr, true, "Exit code is #Err: 1 Could not get CLSID for Excel - check if installed\n", 255},
      {"", true, "Exit code is #Err: 2 Could not find Current Excel version - check installation\n", 254},
      {"Excel.Application.x", true, "Exit code is #Err: Cell translation to integer not supported for this type\n", 1},
      {"Excel.Application.16", false,
       "Exit code is #Err: Failed to extract registry location at Software\\Microsoft\\Office\\16.0\\Excel\\ from "
       "HKCU 2147483649 error code 2\n",
       3},
  };
  for (Case const& c : cases) {
    freshRegistry();
    if (c.curVer && *c.curVer) set(Hive::Classes, "Excel.Application\\CurVer", "", c.curVer);
    if (c.curVer && !*c.curVer) VX::Reg::createKey(Hive::Classes, "Excel.Application");
    // Excel started once leaves its Options key; without it, the way ends at the Excel key.
    VX::Reg::createKey(Hive::User, c.options ? Options : "Software\\Microsoft\\Office\\16.0\\Excel");
    EXPECT_EQ(run("/A xlGrid.xll"), std::make_pair(std::string(c.line), c.exit));
  }
}

TEST_F(Program, LogsEachStepToItsFile) {
  installExcel();
  set(Hive::Machine, Dravels, "InstallationDirectory", "/opt/vx/bin/");
  ASSERT_EQ(run("/A xlGrid.xll").second, 0);
  ASSERT_EQ(run("/A xlGrid.xll /R").second, 0);
  ASSERT_EQ(run("/A xlGrid.xll /R").second, 3);
  std::string const text = log();
  for (std::string const& line : std::initializer_list<std::string>{
           "Processing command line argument /A xlGrid.xll",
           "Registering addin xlGrid.xll",
           "Found next key at " + Options + "\\OPEN0 from HKCU 2147483649",
           "Reading Addin directory From hive HKLM:" + Dravels + "\\InstallationDirectory",
           "Adding to OPEN",
           "Writing Addin location HKCU:" + Options + "\\OPEN value /R \"/opt/vx/bin/xlGrid.xll\"",
           "Processing command line argument /R ",
           "Removing addin xlGrid.xll",
           "Removing from OPEN",
           "Key " + Options + "\\OPEN not removed from registry - return code 2",
       })
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

// A log folder that cannot be made (a file stands in its way): the log goes to standard error, led by the reason,
// standard output keeps its one line, and the add-in is still registered.
TEST_F(Program, ALogFileThatCannotBeOpenedGoesToStandardError) {
  installExcel();
  set(Hive::Machine, Dravels, "InstallationDirectory", "/opt/vx/bin/");
  std::string const plain = dataHome + "/plain";
  std::ofstream(plain) << "x";
  ::setenv("XDG_DATA_HOME", (plain + "/data").c_str(), 1);
  EXPECT_EQ(run("/A xlGrid.xll"), std::make_pair(std::string("Exit code is OK\n"), 0));
  EXPECT_EQ(values(Hive::User, Options), (Values{{"OPEN", "/R \"/opt/vx/bin/xlGrid.xll\""}}));
  EXPECT_EQ(slurp(plain), "x");
  std::string const text = errors();
  std::string const reason =
      "Unable to open log file " + plain + "/data/Morvane Software/Logs/xlSetup.log: Not a directory";
  EXPECT_NE(text.find(reason), std::string::npos) << text;
  EXPECT_LT(text.find(reason), text.find("Registering addin xlGrid.xll")) << text;
}

}  // namespace
