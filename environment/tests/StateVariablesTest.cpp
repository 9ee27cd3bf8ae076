// Registry settings in each hive, with the fallback from the machine to the user. The test's registry is laid
// out before the process starts (loader.cmake).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "environment/Environment.h"
#include "environment/Logs.h"
#include "platform/registry/Registry.h"
#include "table/Except.h"

namespace fs = std::filesystem;
using VX::Environment;
using VX::Status;
using VX::Str;

namespace {

// Every key the tests read or write lies under this path, in subkeys such as Test, UserOnly, Both
// and Writable.
Str const Base = "Software\\Morvane Software";

// Joins a subkey onto Base with a backslash, the separator the expected messages also show.
Str key(char const* name) { return Base + "\\" + name; }

// A value as the store holds it, read past the environment.
std::string stored(VX::Reg::Hive hive, Str const& path, char const* name) {
  // Reads straight through the Reg layer. If the key does not open, the && stops early and "<no
  // key>" is kept. If the key opens but the query fails, the result is "<no value>"; otherwise it
  // is the stored text.
  VX::Reg::Key opened;
  std::string value = "<no key>";
  if (VX::Reg::openKey(hive, path.str(), VX::Reg::Access::Read, opened) == VX::Reg::Ok &&
      VX::Reg::queryValue(opened, name, value) != VX::Reg::Ok)
    value = "<no value>";
  return value;
}

// The machine hive made unusable the way nothing, root included, can write: a folder in the hive file's place.
class ReadOnlyMachineHive {
public:
  // Moves machine.reg aside and puts an empty folder at its path, so the hive cannot be opened,
  // whatever the permissions.
  ReadOnlyMachineHive() : m_hive(fs::path(std::getenv("VX_REGISTRY_DIR")) / "machine.reg") {
    fs::rename(m_hive, m_saved);
    fs::create_directory(m_hive);
  }
  // fs::remove works here because the folder was made empty; the saved hive is then moved back.
  ~ReadOnlyMachineHive() {
    fs::remove(m_hive);
    fs::rename(m_saved, m_hive);
  }

private:
  fs::path m_hive;
  // The initializer reads m_hive, so m_hive must stay declared above it.
  fs::path m_saved = m_hive.string() + ".saved";
};

// The user hive replaced by one whose second line is neither a key, a value nor a comment; put back afterwards.
class BrokenUserHive {
public:
  BrokenUserHive() : m_hive(fs::path(std::getenv("VX_REGISTRY_DIR")) / "user.reg") {
    fs::rename(m_hive, m_saved);
    std::ofstream(m_hive) << "[Software]\njunk\n";
  }
  // Renaming the saved file over the broken one replaces it.
  ~BrokenUserHive() { fs::rename(m_saved, m_hive); }
  std::string path() const { return m_hive.string(); }

private:
  fs::path m_hive;
  fs::path m_saved = m_hive.string() + ".saved";
};

}  // namespace

TEST(StateVariables, ABrokenHiveIsNamedWithItsLineInTheMessageAndTheLog) {
  BrokenUserHive broken;
  std::ostringstream log;
  // Sends the XS log to a local stream, so the test can check that the hive error is logged as
  // well as returned.
  VX::Logs::setStream("XS", &log, false).ignore();
  Str const reason = Str(" - The registry hive ") + broken.path() + ": line 2 is not a key, a value or a comment";
  Str value = "untouched";
  // A failed read leaves value as it was and appends the hive's reason after " - ".
  Status status = Environment::readStateVariable(Environment::CurrentUser, key("UserOnly"), "Name", value, "d");
  EXPECT_EQ(status.state, Status::error);
  EXPECT_EQ(status.text, Str("Unable to find key Software\\Morvane Software\\UserOnly\\Name in registry") + reason);
  EXPECT_EQ(value, Str("untouched"));
  // The machine has no such key: the fall-back to the user names the broken hive once.
  status = Environment::readStateVariable(key("UserOnly"), "Name", value, "d");
  EXPECT_EQ(status.text, Str("Unable to find key Software\\Morvane Software\\UserOnly\\Name in registry") + reason);
  status = Environment::setStateVariable(Environment::CurrentUser, key("Writable"), "V", "v");
  EXPECT_EQ(status.text, Str("Unable to access key Software\\Morvane Software\\Writable\\V in registry") + reason);
  status = Environment::removeStateVariable(Environment::CurrentUser, key("Writable"), "V");
  // The removal message must end with the reason: where the reason is found, plus its length,
  // equals the message length.
  EXPECT_EQ(status.text.str().find(reason.str()) + reason.size(), status.text.size()) << status.text;
  // The intact machine hive still answers.
  EXPECT_TRUE(Environment::readStateVariable(key("Test"), "Present", value, "d").ok());
  EXPECT_EQ(value, Str("machine value"));
  // Restores standard output before log, a local, goes out of scope.
  VX::Logs::setStream("XS", &std::cout, false).ignore();
  std::string const lines = log.str();
  // The parse error reaches XS at level 1 with code 1009.
  EXPECT_NE(lines.find("XS-Level 1: #Err: 1009 The registry hive " + broken.path() + ": line 2 is not a key"),
            std::string::npos)
      << lines;
}

TEST(StateVariables, ReadFallsBackToTheUserOnlyWhenTheMachineKeyDoesNotOpen) {
  Str value = "untouched";
  // The machine hive has this key and value, so it answers.
  EXPECT_TRUE(Environment::readStateVariable(key("Test"), "Present", value, "default").ok());
  EXPECT_EQ(value, Str("machine value"));
  // The machine hive lacks the key UserOnly, so the read falls back to the user hive.
  EXPECT_TRUE(Environment::readStateVariable(key("UserOnly"), "Name", value, "default").ok());
  EXPECT_EQ(value, Str("user value"));
  // The machine's key is there without the value: its default, and the user is not asked.
  EXPECT_TRUE(Environment::readStateVariable(key("Both"), "Missing", value, "default").ok());
  EXPECT_EQ(value, Str("default"));
  // Naming CurrentUser reads the user hive directly, and the user's value is found there.
  EXPECT_TRUE(Environment::readStateVariable(Environment::CurrentUser, key("Both"), "Missing", value, "d").ok());
  EXPECT_EQ(value, Str("user value"));
  // Names of keys and values ignore case.
  EXPECT_TRUE(Environment::readStateVariable(Str("SOFTWARE\\morvane software\\TEST"), "present", value, "").ok());
  EXPECT_EQ(value, Str("machine value"));

  value = "untouched";
  // In neither hive: an error with code 0, and the value untouched.
  Status status = Environment::readStateVariable(Str("Software\\X"), "Y", value, "default");
  EXPECT_EQ(status.state, Status::error);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(status.text, Str("Unable to find key Software\\X\\Y in registry"));
  EXPECT_EQ(value, Str("untouched"));
  // ClassesRoot lacks this key, and the read reports it missing instead of taking the value from
  // another hive.
  status = Environment::readStateVariable(Environment::ClassesRoot, key("Test"), "Present", value, "default");
  EXPECT_EQ(status.text, Str("Unable to find key Software\\Morvane Software\\Test\\Present in registry"));
}

TEST(StateVariables, ReadOnlyMachineHiveSendsReadsAndWritesToTheUser) {
  ReadOnlyMachineHive readOnly;
  Str value;
  // With the machine hive unopenable, the read goes to the user hive, which has Writable but no
  // Absent, so the default is returned.
  EXPECT_TRUE(Environment::readStateVariable(key("Writable"), "Absent", value, "fallback").ok());
  EXPECT_EQ(value, Str("fallback"));
  // A write aimed at LocalMachine lands in the user hive, as stored() confirms.
  EXPECT_TRUE(Environment::setStateVariable(Environment::LocalMachine, key("UserWritable"), "Where", "user").ok());
  EXPECT_EQ(stored(VX::Reg::Hive::User, key("UserWritable"), "Where"), "user");
  // In neither hive: the machine's error is the one reported.
  Status status = Environment::setStateVariable(Environment::LocalMachine, key("Nowhere"), "N", "v");
  EXPECT_EQ(status.text, Str("Unable to access key Software\\Morvane Software\\Nowhere\\N in registry"));
  EXPECT_EQ(status.state, Status::error);
  EXPECT_EQ(status.code, 0);
  // Removal has no fallback, so the machine hive's return code is reported.
  status = Environment::removeStateVariable(Environment::LocalMachine, key("Writable"), "Where");
  EXPECT_EQ(status.text, Str("Unable to access key Software\\Morvane Software\\Writable\\Where in registry - return "
                             "code 5"));  // no fallback for removal
}

TEST(StateVariables, ValuesRoundTripWholeAndWritesAreLogged) {
  std::ostringstream log;
  VX::Logs::setStream("XS", &log, false).ignore();
  // Level 5 lets the write details reach the log.
  VX::Logs::setLevel("XS", 5).ignore();
  std::string long_(2000, 'x');
  // Quotes, backslashes, a newline, non-ASCII UTF-8 bytes, an empty string and 2000 characters
  // must each read back unchanged.
  for (Str const& written : {Str("plain"), Str("quote \" back\\slash"), Str("two\nlines"),
                             Str("caf\xC3\xA9 \xE2\x82\xAC"), Str(""), Str(long_)}) {
    ASSERT_TRUE(Environment::setStateVariable(Environment::LocalMachine, key("Writable"), "Value", written).ok());
    Str read = "untouched";
    EXPECT_TRUE(Environment::readStateVariable(key("Writable"), "Value", read, "default").ok());
    EXPECT_EQ(read, written);
  }
  // The last value written was the long one; reading it from the store confirms it was kept whole.
  EXPECT_EQ(stored(VX::Reg::Hive::Machine, key("Writable"), "Value"), long_);
  std::string lines = log.str();
  EXPECT_NE(lines.find("XS-Level 5: Adding 'plain' to key Value in Software\\Morvane Software\\Writable"),
            std::string::npos)
      << lines;
  EXPECT_NE(lines.find("XS-Level 5: Returned 0"), std::string::npos) << lines;
  // Restores the level and stream so that later tests see the defaults.
  VX::Logs::setLevel("XS", 4).ignore();
  VX::Logs::setStream("XS", &std::cout, false).ignore();

  // Each hive keeps its own.
  EXPECT_TRUE(Environment::setStateVariable(Environment::CurrentUser, key("Writable"), "Value", "mine").ok());
  EXPECT_EQ(stored(VX::Reg::Hive::User, key("Writable"), "Value"), "mine");
  EXPECT_EQ(stored(VX::Reg::Hive::Machine, key("Writable"), "Value"), long_);
  // A key missing from the user hive is not made, and the write fails.
  Status status = Environment::setStateVariable(Environment::CurrentUser, key("Nowhere"), "N", "v");
  EXPECT_EQ(status.text, Str("Unable to access key Software\\Morvane Software\\Nowhere\\N in registry"));
}

TEST(StateVariables, RemovalNamesTheReturnCode) {
  ASSERT_TRUE(Environment::setStateVariable(Environment::CurrentUser, key("Writable"), "Gone", "soon").ok());
  EXPECT_TRUE(Environment::removeStateVariable(Environment::CurrentUser, key("Writable"), "Gone").ok());
  // The key remains after the removal, but the value is gone.
  EXPECT_EQ(stored(VX::Reg::Hive::User, key("Writable"), "Gone"), "<no value>");
  // Removing the value again fails, with the return code in the text and a status code of 0.
  Status status = Environment::removeStateVariable(Environment::CurrentUser, key("Writable"), "Gone");
  EXPECT_EQ(status.text,
            Str("Key Software\\Morvane Software\\Writable\\Gone not removed from registry - return code 2"));
  EXPECT_EQ(status.code, 0);
  // No fallback: the value exists only for the user.
  status = Environment::removeStateVariable(Environment::LocalMachine, key("UserOnly"), "Name");
  EXPECT_EQ(status.text, Str("Unable to access key Software\\Morvane Software\\UserOnly\\Name in registry - return "
                             "code 2"));
  EXPECT_EQ(stored(VX::Reg::Hive::User, key("UserOnly"), "Name"), "user value");
}

TEST(StateVariables, UnknownHiveThrowsAndTheIntegerReadIsNotImplemented) {
  // The value 3 is cast to HiveType; the test expects each of the three calls to reject it by
  // throwing Except with code -1.
  auto hive = static_cast<Environment::HiveType>(3);
  Str value;
  // Each call runs in its own try, and ADD_FAILURE is reached only if that call did not throw.
  for (int call = 0; call < 3; ++call) {
    try {
      if (call == 0) Environment::readStateVariable(hive, key("Test"), "Present", value, "").ignore();
      if (call == 1) Environment::setStateVariable(hive, key("Test"), "Present", "v").ignore();
      if (call == 2) Environment::removeStateVariable(hive, key("Test"), "Present").ignore();
      ADD_FAILURE() << "no exception from call " << call;
    } catch (VX::Except const& error) {
      EXPECT_EQ(error.report.text, Str("Hive Type '3'not found"));
      EXPECT_EQ(error.report.code, -1);
    }
  }
  int number = 7;
  // The integer overload answers "Not Implemented" and leaves number unchanged.
  Status status = Environment::readStateVariable(key("Test"), "Present", number, 3);
  EXPECT_EQ(status.text, Str("Not Implemented"));
  EXPECT_EQ(status.state, Status::error);
  EXPECT_EQ(number, 7);
}
