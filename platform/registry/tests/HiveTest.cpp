// The hive file's text form: what the store writes, what it accepts, and what it refuses to touch.
#include "TestDir.h"
#include "platform/registry/Registry.h"

#include <filesystem>
#include <sstream>

namespace VX::Reg::test {
namespace {

using HiveText = RegistryDir;

Key openWrite(Hive hive, std::string const& path) {
  Key key;
  // EXPECT, not ASSERT: after a failure the test goes on with an unopened key, whose calls answer
  // InvalidHandle.
  EXPECT_EQ(createKey(hive, path), Ok);
  EXPECT_EQ(openKey(hive, path, Access::Write, key), Ok);
  return key;
}

TEST_F(HiveText, WritesSectionsAndEscapedValues) {
  Key key = openWrite(Hive::Machine, "Software\\Maker\\Plugins");
  ASSERT_EQ(setValue(key, "PluginDirectory", "/opt/vx/"), Ok);
  ASSERT_EQ(setValue(key, "Odd \"name\"", "a\"b\\c\nd\re\tf\x01\x7F"), Ok);
  ASSERT_EQ(setValue(key, "", "default"), Ok);
  ASSERT_EQ(setValue(key, "@", "not the default"), Ok);
  // createKey added the parents, so they appear as empty sections. \x01 and \x7F are hex-escaped.
  // "" is written as @, while the name "@" stays quoted.
  EXPECT_EQ(readFile(file("machine")),
            "[Software]\n"
            "\n"
            "[Software\\Maker]\n"
            "\n"
            "[Software\\Maker\\Plugins]\n"
            "\"PluginDirectory\"=\"/opt/vx/\"\n"
            "\"Odd \\\"name\\\"\"=\"a\\\"b\\\\c\\nd\\re\\tf\\x01\\x7F\"\n"
            "@=\"default\"\n"
            "\"@\"=\"not the default\"\n");
}

TEST_F(HiveText, AwkwardNamesAndValuesRoundTrip) {
  std::string const texts[] = {
      "",
      "plain",
      "\"quoted\"",
      "back\\slash\\",
      "\\\"",
      "line\nbreak\n",
      "cr\r\nlf",
      "Grüße – 日本語 😀",
      std::string("nul\0inside", 10),
      "\x01\x1f\x7f",
      "\xff\xfe not UTF-8 \xc3",
      "  spaces  ",
      "[section]",
      "; comment",
      "@",
      "=\"=",
  };
  Key key = openWrite(Hive::User, "Software\\Awkward");
  int n = 0;
  for (std::string const& text : texts) {
    // The "#n" suffix keeps every name distinct and non-empty. n grows only for non-empty texts,
    // and "" is stored under the plain name "empty".
    std::string name = text.empty() ? std::string("empty") : text + "#" + std::to_string(n++);
    ASSERT_EQ(setValue(key, name, text), Ok) << name;
  }
  // Every value stays on one line of the file, and UTF-8 stays readable.
  std::string raw = readFile(file("user"));
  std::istringstream lines(raw);
  for (std::string line; std::getline(lines, line);)
    EXPECT_TRUE(line.empty() || line[0] == '[' || line[0] == '"' || line[0] == '@') << line;
  EXPECT_NE(raw.find("Grüße – 日本語 😀"), std::string::npos);
  // Bytes that are not UTF-8 are escaped one by one in upper-case hex, including the trailing \xc3
  // that lacks a continuation byte.
  EXPECT_NE(raw.find("\\xFF\\xFE not UTF-8 \\xC3"), std::string::npos);

  Key again;
  ASSERT_EQ(openKey(Hive::User, "Software\\Awkward", Access::Read, again), Ok);
  n = 0;
  for (std::string const& text : texts) {
    std::string name = text.empty() ? std::string("empty") : text + "#" + std::to_string(n++);
    std::string value = "unset";
    ASSERT_EQ(queryValue(again, name, value), Ok) << name;
    EXPECT_EQ(value, text) << name;
  }
  std::vector<std::pair<std::string, std::string>> values;
  ASSERT_EQ(enumValues(again, values), Ok);
  // One value per text: no two names folded together.
  EXPECT_EQ(values.size(), std::size(texts));
}

TEST_F(HiveText, ReadsHandWrittenHives) {
  // Exercises CRLF endings, padding around a header and around =, a tab, the "[]" root, and a
  // second header in other case that merges into the first key. It also has a value whose name
  // differs from a stored one only in case, and a last line without a newline.
  writeFile(file("machine"),
            "; settings laid out by hand\r\n"
            "\r\n"
            "  [Software\\Maker\\Plugins]  \r\n"
            "\"PluginDirectory\" = \"/first/\"\r\n"
            "@ =\t\"default\"\n"
            "[]\n"
            "\"AtRoot\"=\"root value\"\n"
            "[software\\MAKER\\plugins]\n"
            "\"PLUGINDIRECTORY\"=\"/second/\"\n"
            "\"Hex\"=\"\\x41\\x62\"");
  Key key;
  ASSERT_EQ(openKey(Hive::Machine, "Software\\Maker\\Plugins", Access::Read, key), Ok);
  std::vector<std::pair<std::string, std::string>> values;
  ASSERT_EQ(enumValues(key, values), Ok);
  using V = std::vector<std::pair<std::string, std::string>>;
  // The merged name keeps its first case with the later data; order is first-written, and \x41\x62
  // decodes to "Ab".
  EXPECT_EQ(values, (V{{"PluginDirectory", "/second/"}, {"", "default"}, {"Hex", "Ab"}}));

  // A section implies its parents; the root holds its own values.
  Key parent, root;
  EXPECT_EQ(openKey(Hive::Machine, "Software\\Maker", Access::Read, parent), Ok);
  ASSERT_EQ(openKey(Hive::Machine, "", Access::Read, root), Ok);
  std::string value;
  // The lookup "atroot" shows that root values fold too.
  EXPECT_EQ(queryValue(root, "atroot", value), Ok);
  EXPECT_EQ(value, "root value");
}

TEST_F(HiveText, UnreadableHiveIsRefusedAndLeftAlone) {
  std::string const broken[] = {
      "\"value\"=\"before any section\"\n",
      "[Key]\n\"unterminated\"=\"value\n",
      "[Key]\n\"bad escape\"=\"\\q\"\n",
      "[Key]\n\"short hex\"=\"\\x4\"\n",
      "[Key]\n\"no equals\" \"value\"\n",
      "[Key]\n\"name\"=\"value\" trailing\n",
      "[Key]\n\"name\"=unquoted\n",
      "[Key\\..\\Other]\n",
      "[Key\\\\Double]\n",
      "[Unterminated\n",
      "just a line\n",
  };
  for (std::string const& text : broken) {
    writeFile(file("user"), text);
    Key key;
    // Both reading and writing are refused, and the file's bytes stay exactly as written.
    EXPECT_EQ(openKey(Hive::User, "", Access::Read, key), BadDatabase) << text;
    EXPECT_EQ(createKey(Hive::User, "Software"), BadDatabase) << text;
    EXPECT_EQ(readFile(file("user")), text);
  }
}

}  // namespace
}  // namespace VX::Reg::test

namespace VX::Reg::test {
namespace {

// A broken hive names its file and line; a byte-order mark is read as nothing.
TEST_F(HiveText, BrokenHivesSayWhereAndMarksAreNothing) {
  // The three bytes before "[Key]" are the byte-order mark.
  writeFile(file("user"), "\xEF\xBB\xBF[Key]\n\"a\"=\"b\"\n");
  Key key;
  ASSERT_EQ(openKey(Hive::User, "Key", Access::Read, key), Ok);
  std::string value;
  EXPECT_EQ(queryValue(key, "a", value), Ok);
  EXPECT_EQ(value, "b");

  writeFile(file("user"), "; comment\n[Key]\n\"a\"=\"b\"\njunk\n");
  EXPECT_EQ(openKey(Hive::User, "Key", Access::Read, key), BadDatabase);
  EXPECT_EQ(badHiveReason(), file("user") + ": line 4 is not a key, a value or a comment");
}

// Under the hive's lock a temporary file of the hive can only be a dead writer's: the next write removes it.
TEST_F(HiveText, AWriteRemovesADeadWritersTemporary) {
  std::string const user = file("user");
  std::string const folder = user.substr(0, user.rfind('/'));
  std::string const stray = folder + "/.user.reg.tmp.999999.0";
  writeFile(stray, "[Half\n");
  writeFile(folder + "/.machine.reg.tmp.999999.0", "[Other hive\n");
  // Only the user hive's leftover temporary is removed; the machine hive's is kept because this
  // write touches only the user hive.
  ASSERT_EQ(createKey(Hive::User, "Software"), Ok);
  EXPECT_FALSE(std::filesystem::exists(stray));
  EXPECT_TRUE(std::filesystem::exists(folder + "/.machine.reg.tmp.999999.0"));
}

}  // namespace
}  // namespace VX::Reg::test
