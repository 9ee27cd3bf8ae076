// The command-line tool, run as a separate process the way test fixtures run it.
#include "TestDir.h"
#include "platform/registry/Registry.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>

extern char** environ;

namespace VX::Reg::test {
namespace {

namespace fs = std::filesystem;

// exit stays -1 when the tool could not be started or did not exit normally.
struct Outcome {
  int exit = -1;
  std::string out, err;
};

class Tool : public RegistryDir {
protected:
  // Runs the tool at VXREG_PATH with args, sends its stdout and stderr to files in the test
  // folder, waits for it, and returns its exit status and both outputs; the child gets this
  // process's environment, so VX_REGISTRY_DIR and any EnvVar in force reach it.
  Outcome vxreg(std::vector<std::string> args) {
    args.insert(args.begin(), VXREG_PATH);
    std::vector<char*> argv;
    // argv points into the strings of args, so args must stay alive until the spawn.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string outFile = dir + "/.out", errFile = dir + "/.err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid;
    Outcome run;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(rc, 0);
    // On a failed spawn the outcome keeps exit -1 and empty outputs.
    if (rc != 0) return run;
    int status = 0;
    waitpid(pid, &status, 0);
    run.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = readFile(outFile);
    run.err = readFile(errFile);
    // The output files are removed after reading, so each run starts without them.
    fs::remove(outFile);
    fs::remove(errFile);
    return run;
  }
};

TEST_F(Tool, SetsReadsListsAndDeletes) {
  // Backslashes, quotes, a newline and non-ASCII text, to check that a value passes the command
  // line and the hive's quoting unchanged.
  std::string const awkward = "C:\\Plugins\\ \"quoted\"\nsecond line – ü";
  EXPECT_EQ(vxreg({"set", "machine", "Software\\Maker\\Plugins", "PluginDirectory", awkward}).exit, 0);
  // HKLM and lower-case key parts reach the same key as the line before: hive names and key paths
  // match in any case, and "@" names the default value.
  EXPECT_EQ(vxreg({"set", "HKLM", "software\\maker\\plugins", "@", "default"}).exit, 0);
  EXPECT_EQ(vxreg({"create", "classes", "Excel.Application\\CurVer"}).exit, 0);

  Outcome get = vxreg({"get", "machine", "SOFTWARE\\Maker\\Plugins", "plugindirectory"});
  EXPECT_EQ(get.exit, 0);
  EXPECT_EQ(get.out, awkward + "\n");
  // An empty name reads the same default value that "@" set.
  EXPECT_EQ(vxreg({"get", "machine", "Software\\Maker\\Plugins", ""}).out, "default\n");

  // What the tool wrote, the library reads.
  Key key;
  std::string value;
  ASSERT_EQ(openKey(Hive::Machine, "Software\\Maker\\Plugins", Access::Read, key), Ok);
  ASSERT_EQ(queryValue(key, "PluginDirectory", value), Ok);
  EXPECT_EQ(value, awkward);
  EXPECT_EQ(openKey(Hive::Classes, "Excel.Application\\CurVer", Access::Read, key), Ok);

  Outcome list = vxreg({"list", "machine", "Software"});
  EXPECT_EQ(list.exit, 0);
  // Each key is printed as a bracketed header, then its values with backslash escapes and the
  // default as @, then a blank line; Software and Software\Maker have no values but still appear.
  EXPECT_EQ(list.out,
            "[Software]\n\n"
            "[Software\\Maker]\n\n"
            "[Software\\Maker\\Plugins]\n"
            "\"PluginDirectory\"=\"C:\\\\Plugins\\\\ \\\"quoted\\\"\\nsecond line – ü\"\n"
            "@=\"default\"\n\n");

  EXPECT_EQ(vxreg({"delete", "machine", "Software\\Maker\\Plugins", "@"}).exit, 0);
  // Exit 2 is the tool's status for a missing value.
  EXPECT_EQ(vxreg({"get", "machine", "Software\\Maker\\Plugins", "@"}).exit, 2);
  EXPECT_EQ(vxreg({"delete-key", "machine", "Software\\Maker"}).exit, 0);
  Outcome gone = vxreg({"get", "machine", "Software\\Maker\\Plugins", "PluginDirectory"});
  EXPECT_EQ(gone.exit, 2);
  EXPECT_NE(gone.err.find("ERROR_FILE_NOT_FOUND"), std::string::npos) << gone.err;
  // delete-key removed Maker with everything below it, leaving Software.
  EXPECT_EQ(vxreg({"list", "machine"}).out, "[Software]\n\n");
}

// A hive that does not parse is named with its file and the line at fault, for reading and for writing.
TEST_F(Tool, NamesTheFileAndLineOfABadHive) {
  {
    std::ofstream hive(file("user"));
    hive << "[Software]\n\"Name\"=\"value\"\nnot a line of a hive\n";
  }
  // The tool's error output must end with this text, naming the hive file and the bad line.
  std::string const reason = " - The registry hive " + file("user") + ": line 3 is not a key, a value or a comment\n";
  for (std::vector<std::string> args : {std::vector<std::string>{"get", "user", "Software", "Name"},
                                        std::vector<std::string>{"set", "user", "Software", "Name", "other"}}) {
    Outcome bad = vxreg(args);
    EXPECT_EQ(bad.exit, 1) << args[0];
    EXPECT_NE(bad.err.find("1009"), std::string::npos) << bad.err;
    // min keeps substr from starting past the end when the error output is shorter than the
    // expected reason.
    EXPECT_EQ(bad.err.substr(bad.err.size() - std::min(bad.err.size(), reason.size())), reason) << bad.err;
  }
}

TEST_F(Tool, ReportsFailuresByExitStatus) {
  // A folder where the machine hive file belongs makes that hive unusable, which the tool reports
  // as access denied, exit 5, for writing and for reading.
  fs::create_directory(file("machine"));
  Outcome denied = vxreg({"set", "machine", "Software", "Name", "value"});
  EXPECT_EQ(denied.exit, 5);
  EXPECT_NE(denied.err.find("ERROR_ACCESS_DENIED"), std::string::npos) << denied.err;
  EXPECT_EQ(vxreg({"get", "machine", "Software", "Name"}).exit, 5);
  EXPECT_EQ(vxreg({"delete", "user", "Software", "Name"}).exit, 2);
  // A '..' key part is refused with exit 1 and creates no hive file.
  EXPECT_EQ(vxreg({"set", "user", "Software\\..\\Etc", "Name", "value"}).exit, 1);
  EXPECT_FALSE(fs::exists(file("user")));
  // No command, too few arguments, an unknown hive and an unknown command all give the usage exit
  // 64.
  for (std::vector<std::string> bad : {std::vector<std::string>{},
                                       {"set", "user", "Software", "Name"},
                                       {"get", "nowhere", "Software", "Name"},
                                       {"frobnicate", "user"}})
    EXPECT_EQ(vxreg(bad).exit, 64);
}

TEST_F(Tool, ResetClearsOnlyTheTestRegistry) {
  // createKey runs in this process, which shares VX_REGISTRY_DIR with the tool, so reset must
  // delete this hive file.
  ASSERT_EQ(createKey(Hive::User, "Software"), Ok);
  fs::create_directory(file("machine"));
  writeFile(dir + "/keep.txt", "kept");
  EXPECT_EQ(vxreg({"reset"}).exit, 0);
  EXPECT_FALSE(fs::exists(file("user")));
  EXPECT_FALSE(fs::exists(file("machine")));
  // reset removes only hive files, not other files in the folder.
  EXPECT_TRUE(fs::exists(dir + "/keep.txt"));

  ASSERT_EQ(createKey(Hive::User, "Software"), Ok);
  {
    // With VX_REGISTRY_DIR unset, reset must refuse with exit 1 and leave the hive file laid under
    // HOME's .config folder in place.
    EnvVar unset("VX_REGISTRY_DIR", nullptr);
    EnvVar home("HOME", dir.c_str());
    EnvVar xdg("XDG_CONFIG_HOME", nullptr);
    fs::create_directories(dir + "/.config/vx/registry");
    writeFile(dir + "/.config/vx/registry/user.reg", "[Software]\n");
    Outcome refused = vxreg({"reset"});
    EXPECT_EQ(refused.exit, 1);
    EXPECT_TRUE(fs::exists(dir + "/.config/vx/registry/user.reg"));
  }
  // The EnvVars restore the environment at the end of the block, and the user hive made before it
  // is untouched.
  EXPECT_TRUE(fs::exists(file("user")));
}

}  // namespace
}  // namespace VX::Reg::test
