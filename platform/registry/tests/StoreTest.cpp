// The store's Windows-like behaviour: locations, names without case, codes, refusals, and safe replacement.
#include "TestDir.h"
#include "platform/registry/Registry.h"

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <thread>

namespace VX::Reg::test {
namespace {

namespace fs = std::filesystem;
using Store = RegistryDir;
using Values = std::vector<std::pair<std::string, std::string>>;

// Each EnvVar applies only inside its block, so every expectation follows the variables of its
// innermost scope.
TEST(RegistryLocation, FollowsTheEnvironmentAtEachCall) {
  {
    EnvVar dir("VX_REGISTRY_DIR", "/srv/reg/");
    // The trailing slash of the folder is not doubled.
    EXPECT_EQ(hiveFile(Hive::Machine), "/srv/reg/machine.reg");
    EXPECT_EQ(hiveFile(Hive::User), "/srv/reg/user.reg");
    EXPECT_EQ(hiveFile(Hive::Classes), "/srv/reg/classes.reg");
    // Hive 3 is outside the enum's range and gives "".
    EXPECT_EQ(hiveFile(static_cast<Hive>(3)), "");
  }
  EnvVar noDir("VX_REGISTRY_DIR", "");  // empty counts as unset
  EnvVar home("HOME", "/home/someone");
  {
    EnvVar xdg("XDG_CONFIG_HOME", "/cfg");
    EXPECT_EQ(hiveFile(Hive::Machine), "/etc/vx/registry/machine.reg");
    EXPECT_EQ(hiveFile(Hive::Classes), "/etc/vx/registry/classes.reg");
    EXPECT_EQ(hiveFile(Hive::User), "/cfg/vx/registry/user.reg");
  }
  {
    EnvVar xdg("XDG_CONFIG_HOME", "relative/cfg");  // ignored, as XDG says
    EXPECT_EQ(hiveFile(Hive::User), "/home/someone/.config/vx/registry/user.reg");
  }
  EnvVar xdg("XDG_CONFIG_HOME", nullptr);
  EXPECT_EQ(hiveFile(Hive::User), "/home/someone/.config/vx/registry/user.reg");
  EnvVar noHome("HOME", nullptr);
  passwd const* pw = getpwuid(geteuid());
  ASSERT_NE(pw, nullptr);
  // With HOME unset, the user hive falls back to the password entry of the effective user.
  EXPECT_EQ(hiveFile(Hive::User), std::string(pw->pw_dir) + "/.config/vx/registry/user.reg");
}

TEST_F(Store, NamesCompareWithoutCaseAndKeepTheirCase) {
  ASSERT_EQ(createKey(Hive::Machine, "Software\\Maker"), Ok);
  ASSERT_EQ(createKey(Hive::Machine, "SOFTWARE\\maker\\Ärger"), Ok);
  Key key;
  ASSERT_EQ(openKey(Hive::Machine, "software\\MAKER", Access::Write, key), Ok);
  // The path has the case of the first createKey, not that of this open.
  EXPECT_EQ(key.path(), "Software\\Maker");
  ASSERT_EQ(setValue(key, "PluginDirectory", "/one/"), Ok);
  ASSERT_EQ(setValue(key, "PLUGINDIRECTORY", "/two/"), Ok);
  Values values;
  ASSERT_EQ(enumValues(key, values), Ok);
  // The second write replaced the data and kept the first spelling of the name.
  EXPECT_EQ(values, (Values{{"PluginDirectory", "/two/"}}));
  std::string value;
  EXPECT_EQ(queryValue(key, "plugindirectory", value), Ok);
  EXPECT_EQ(value, "/two/");

  // Non-ASCII letters fold too; the key keeps the case it was created with.
  Key sub;
  // Opening relative to a parent also folds non-ASCII letters: "äRGER" finds "Ärger".
  ASSERT_EQ(openKey(key, "äRGER", Access::Read, sub), Ok);
  EXPECT_EQ(sub.path(), "Software\\Maker\\Ärger");
  ASSERT_EQ(setValue(key, "Größe", "1"), Ok);
  EXPECT_EQ(queryValue(key, "GRÖSSE", value), NotFound);  // simple case mapping only, as Windows
  EXPECT_EQ(queryValue(key, "GRÖßE", value), Ok);
}

TEST_F(Store, ListsSubkeysAndDeletesWholeSubtreesOnly) {
  for (char const* path : {"Software\\b", "Software\\A\\Deep\\Deeper", "Software\\A B", "Software\\AB", "Other"})
    ASSERT_EQ(createKey(Hive::Classes, path), Ok) << path;
  Key software, root;
  ASSERT_EQ(openKey(Hive::Classes, "Software", Access::Read, software), Ok);
  std::vector<std::string> names;
  ASSERT_EQ(enumKeys(software, names), Ok);
  // Folded order: "A" < "A B" < "AB" < "B", and "b" folds to "B", so it comes last while keeping
  // its own case.
  EXPECT_EQ(names, (std::vector<std::string>{"A", "A B", "AB", "b"}));
  ASSERT_EQ(openKey(Hive::Classes, "", Access::Read, root), Ok);
  ASSERT_EQ(enumKeys(root, names), Ok);
  // Only direct children of the root are listed, not the deeper keys.
  EXPECT_EQ(names, (std::vector<std::string>{"Other", "Software"}));

  ASSERT_EQ(deleteKey(Hive::Classes, "software\\a"), Ok);
  ASSERT_EQ(enumKeys(software, names), Ok);
  // Deleting "A" leaves its look-alike siblings "A B" and "AB".
  EXPECT_EQ(names, (std::vector<std::string>{"A B", "AB", "b"}));
  Key gone;
  EXPECT_EQ(openKey(Hive::Classes, "Software\\A\\Deep", Access::Read, gone), NotFound);
  // The subtree is gone, so a second delete answers NotFound.
  EXPECT_EQ(deleteKey(Hive::Classes, "Software\\A"), NotFound);
}

TEST_F(Store, MissingKeysAndValuesAnswerNotFound) {
  Key root, key;
  ASSERT_EQ(openKey(Hive::User, "", Access::Read, root), Ok);  // no hive file yet: an empty hive
  EXPECT_EQ(openKey(Hive::User, "Software\\Missing", Access::Read, key), NotFound);
  // A missing key answers NotFound even for Write, and the handle stays closed.
  EXPECT_EQ(openKey(root, "Software", Access::Write, key), NotFound);
  EXPECT_FALSE(key.isOpen());
  EXPECT_FALSE(fs::exists(file("user")));

  ASSERT_EQ(createKey(Hive::User, "Software\\Maker"), Ok);
  ASSERT_EQ(openKey(Hive::User, "Software\\Maker", Access::Write, key), Ok);
  std::string value = "untouched";
  EXPECT_EQ(queryValue(key, "Absent", value), NotFound);
  // A failed query leaves the output as it was.
  EXPECT_EQ(value, "untouched");
  EXPECT_EQ(deleteValue(key, "Absent"), NotFound);
  ASSERT_EQ(setValue(key, "Present", "x"), Ok);
  // Deletion folds the name too.
  EXPECT_EQ(deleteValue(key, "PRESENT"), Ok);
  EXPECT_EQ(queryValue(key, "Present", value), NotFound);

  // The key went away after it was opened.
  ASSERT_EQ(deleteKey(Hive::User, "Software"), Ok);
  // The handle outlives its key: reads, writes and opens through it answer KeyDeleted.
  EXPECT_EQ(queryValue(key, "Present", value), KeyDeleted);
  EXPECT_EQ(setValue(key, "Present", "x"), KeyDeleted);
  // An empty subPath reopens the parent, which is gone.
  EXPECT_EQ(openKey(key, "", Access::Read, root), KeyDeleted);
}

TEST_F(Store, RefusesBadPathsHivesAndHandles) {
  for (char const* path :
       {"..", "Software\\..\\Other", "Software\\\\Maker", "\\Software", "Software\\", "a\nb", "a\x01"}) {
    Key key;
    EXPECT_EQ(openKey(Hive::User, path, Access::Read, key), BadPathname) << path;
    EXPECT_EQ(createKey(Hive::User, path), BadPathname) << path;
    EXPECT_EQ(deleteKey(Hive::User, path), BadPathname) << path;
  }
  Key root, key;
  ASSERT_EQ(openKey(Hive::User, "", Access::Read, root), Ok);
  // A relative path is checked on its own.
  EXPECT_EQ(openKey(root, "a\\..", Access::Read, key), BadPathname);
  EXPECT_EQ(openKey(static_cast<Hive>(3), "", Access::Read, key), InvalidParameter);
  EXPECT_EQ(createKey(static_cast<Hive>(-1), "Software"), InvalidParameter);
  // "" passes the path check, but the root cannot be deleted.
  EXPECT_EQ(deleteKey(Hive::User, ""), InvalidParameter);
  EXPECT_EQ(setValue(Key(), "name", "value"), InvalidHandle);
  std::string value;
  EXPECT_EQ(queryValue(Key(), "name", value), InvalidHandle);
  // None of the refused calls created the hive file.
  EXPECT_FALSE(fs::exists(file("user")));

  // A key opened for reading cannot be written, as a KEY_READ handle.
  ASSERT_EQ(createKey(Hive::User, "Software"), Ok);
  ASSERT_EQ(openKey(Hive::User, "Software", Access::Read, key), Ok);
  // A read handle is refused before the hive is loaded.
  EXPECT_EQ(setValue(key, "name", "value"), AccessDenied);
  EXPECT_EQ(deleteValue(key, "name"), AccessDenied);
}

TEST_F(Store, HiveThatCannotBeOpenedIsAccessDenied) {
  // A folder in the hive file's place: even root can neither read nor replace it.
  fs::create_directory(file("machine"));
  Key key;
  EXPECT_EQ(openKey(Hive::Machine, "", Access::Read, key), AccessDenied);
  EXPECT_EQ(openKey(Hive::Machine, "Software", Access::Write, key), AccessDenied);
  EXPECT_EQ(createKey(Hive::Machine, "Software"), AccessDenied);
  // The refused write left the folder in place.
  EXPECT_TRUE(fs::is_directory(file("machine")));
  ASSERT_EQ(createKey(Hive::User, "Software"), Ok);  // the other hives are unaffected
  EXPECT_EQ(openKey(Hive::User, "Software", Access::Write, key), Ok);

  // A registry folder that is a file: every hive path runs through a file.
  writeFile(dir + "/plain", "");
  // VX_REGISTRY_DIR now points at a regular file, so every hive path runs through it.
  EnvVar through("VX_REGISTRY_DIR", (dir + "/plain").c_str());
  EXPECT_EQ(openKey(Hive::User, "", Access::Read, key), AccessDenied);
  EXPECT_EQ(createKey(Hive::User, "Software"), AccessDenied);
}

TEST_F(Store, OpenHandleStaysOnItsHive) {
  ASSERT_EQ(createKey(Hive::User, "Software"), Ok);
  Key key;
  ASSERT_EQ(openKey(Hive::User, "Software", Access::Write, key), Ok);
  std::string other = dir + "/other";
  // Redirecting the environment after the open does not move the handle, which keeps its own file.
  EnvVar elsewhere("VX_REGISTRY_DIR", other.c_str());
  ASSERT_EQ(setValue(key, "Name", "value"), Ok);
  EXPECT_FALSE(fs::exists(other + "/user.reg"));
  EXPECT_NE(readFile(file("user")).find("\"Name\"=\"value\""), std::string::npos);
}

TEST_F(Store, WritesCreateFoldersAndReplaceKeepingModeAndLinks) {
  std::string nested = dir + "/a/b";
  {
    EnvVar deeper("VX_REGISTRY_DIR", nested.c_str());
    // The missing folders a/b are created on the first write.
    ASSERT_EQ(createKey(Hive::User, "Software"), Ok);
    EXPECT_TRUE(fs::is_regular_file(nested + "/user.reg"));
  }

  ASSERT_EQ(createKey(Hive::Machine, "Software"), Ok);
  ASSERT_EQ(chmod(file("machine").c_str(), 0640), 0);
  Key key;
  ASSERT_EQ(openKey(Hive::Machine, "Software", Access::Write, key), Ok);
  ASSERT_EQ(setValue(key, "Name", "value"), Ok);
  struct stat st;
  ASSERT_EQ(stat(file("machine").c_str(), &st), 0);
  // Replacement keeps the permission bits chmod set before it.
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // A hive that is a symbolic link stays one; its target is replaced.
  fs::create_directory(dir + "/real");
  writeFile(dir + "/real/user.reg", "[Software]\n");
  // The link's target is relative to the link's own folder.
  fs::create_symlink("real/user.reg", file("user"));
  ASSERT_EQ(openKey(Hive::User, "Software", Access::Write, key), Ok);
  ASSERT_EQ(setValue(key, "Linked", "yes"), Ok);
  EXPECT_TRUE(fs::is_symlink(file("user")));
  // The new value is written under the existing section of the target file.
  EXPECT_EQ(readFile(dir + "/real/user.reg"), "[Software]\n\"Linked\"=\"yes\"\n");

  // No temporary file is left behind.
  for (auto const& entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    // Every temporary file of the writes was renamed or removed.
    EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
  }
}

TEST_F(Store, ConcurrentWritersLoseNothing) {
  ASSERT_EQ(createKey(Hive::User, "Software\\Shared"), Ok);
  // 4 processes times 2 threads times 15 values gives 120 distinct names. Each setValue is a full
  // read-modify-write, so any lost update would leave fewer than 120.
  constexpr int processes = 4, threads = 2, values = 15;
  std::vector<pid_t> children;
  for (int p = 0; p < processes; ++p) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      bool ok = true;
      std::vector<std::thread> workers;
      for (int t = 0; t < threads; ++t)
        workers.emplace_back([&ok, p, t] {
          Key key;
          if (openKey(Hive::User, "Software\\Shared", Access::Write, key) != Ok) ok = false;
          for (int v = 0; v < values; ++v) {
            std::string name = "P" + std::to_string(p) + "T" + std::to_string(t) + "V" + std::to_string(v);
            if (setValue(key, name, name + " value") != Ok) ok = false;
          }
        });
      for (std::thread& w : workers) w.join();
      // _exit skips atexit handlers and static destructors in the child, leaving the parent's test
      // state alone.
      _exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A child's exit status reports whether every open and every set succeeded.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  Key key;
  ASSERT_EQ(openKey(Hive::User, "Software\\Shared", Access::Read, key), Ok);
  Values all;
  ASSERT_EQ(enumValues(key, all), Ok);
  EXPECT_EQ(all.size(), size_t(processes * threads * values));
  // Every stored value matches its own name, so no write landed under another name.
  for (auto const& [name, value] : all) EXPECT_EQ(value, name + " value");
}

}  // namespace
}  // namespace VX::Reg::test
