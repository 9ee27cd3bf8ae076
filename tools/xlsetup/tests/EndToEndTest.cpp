// From the installer to the host: the registry laid out with vxreg as an installed, once-started Excel leaves it,
// then xlSetup puts the add-in into the start-up list, xlrun --startup opens it and runs a workbook, and after
// xlSetup /R the host finds nothing to open.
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

std::string slurp(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Outcome {
  int exit = -1;
  std::string out, err;
};

// Runs a command line (shell words) with the test's environment.
Outcome run(std::string const& command) {
  static int count = 0;
  std::string const base = freshFolder("run") + "/" + std::to_string(++count);
  int status = std::system((command + " >'" + base + ".out' 2>'" + base + ".err'").c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(base + ".out"), slurp(base + ".err")};
}

std::string quoted(std::string const& word) { return "'" + word + "'"; }

class EndToEnd : public InstallerRegistry {};

TEST_F(EndToEnd, InstallRunRemove) {
  std::string const vxreg = quoted(VXREG) + " ";
  for (std::string const& args : std::initializer_list<std::string>{
           "set classes 'Excel.Application\\CurVer' @ Excel.Application.16",
           "set user '" + Options + "' OPEN '\"/opt/Office/Library/Grid_xla.xlam\"'",
           "set machine '" + Dravels + "' InstallationDirectory " + quoted(ADDIN_DIR "/"),
           "set machine '" + Dravels + "' Edition installed"})
    ASSERT_EQ(run(vxreg + args).exit, 0) << args;

  std::string const setup = quoted(XLSETUP) + " /A " ADDIN_NAME;
  std::string const xlrun = quoted(XLRUN) + " --startup --mask-times " + quoted(WORKBOOK);
  Outcome installed = run(setup);
  EXPECT_EQ(installed.exit, 0);
  EXPECT_EQ(installed.out, "Exit code is OK\n");
  EXPECT_EQ(run(vxreg + "get user '" + Options + "' OPEN1").out, "/R \"" ADDIN_DIR "/" ADDIN_NAME "\"\n");

  Outcome book = run(xlrun);
  EXPECT_EQ(book.exit, 0) << book.err;
  EXPECT_EQ(book.out, slurp(GOLDEN));
  EXPECT_EQ(book.err, "xlrun: start-up entry skipped, not an .xll add-in: \"/opt/Office/Library/Grid_xla.xlam\"\n");

  Outcome removed = run(setup + " /R");
  EXPECT_EQ(removed.exit, 0);
  EXPECT_EQ(removed.out, "Exit code is OK\n");
  Outcome none = run(xlrun);
  EXPECT_EQ(none.exit, 2);
  EXPECT_EQ(none.out, "");
  EXPECT_NE(none.err.find("names no .xll add-in"), std::string::npos) << none.err;
}

}  // namespace
