#pragma once
// In-memory form of one hive and its text form:
//
//   [Software\Maker\Plugins]
//   "PluginDirectory"="/opt/vx/plugins/"
//   @="the key's default value"
//
// Sections name keys by their full path ("[]" is the root, written only when it holds values); quoted strings
// escape `"`, `\`, control bytes and bytes that are not UTF-8 (\" \\ \n \r \t \xHH); lines starting with ";" are
// comments. Keys are kept in a map under their case-folded path, so a key's subkeys are one contiguous range.
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace VX::Reg::detail {

struct Value {
  std::string name;  // "" is the default value
  std::string data;
  std::string folded;  // of name, kept so that lookups fold only the name asked for
};

struct KeyData {
  std::string path;  // as first written, segments joined by "\"
  std::vector<Value> values;
  std::unordered_map<std::string, size_t> index;  // folded name -> position in values

  Value* find(std::string_view name);
  Value const* find(std::string_view name) const;
  // Replaces the value of that name (keeping the stored name's case) or appends a new one.
  void set(std::string_view name, std::string data);
  bool erase(std::string_view name);
};

struct HiveData {
  HiveData();
  std::map<std::string, KeyData> keys;  // folded path -> key; the root "" is always there

  KeyData* find(std::string_view path);
  // Adds the key and its missing parents; existing keys keep their case.
  KeyData& ensure(std::string_view path);
  // Removes the key and every key below it.
  void erase(std::string_view path);
  std::vector<std::string> children(std::string_view path) const;
};

// Case folding of names: each UTF-8 character upper-cased with the Unicode simple mapping; other bytes as they are.
std::string foldName(std::string_view name);
bool sameName(std::string_view a, std::string_view b);

// Ok, or BadPathname for a segment that is empty or "..", or holds a control byte (which the section header cannot
// carry). "" (the root) is valid.
int checkKeyPath(std::string_view path);
std::string foldPath(std::string_view path);

// Ok or BadDatabase; `out` is replaced. A leading UTF-8 byte-order mark is read as nothing. On BadDatabase,
// badLine (when given) is the number of the first line that is not a section, a value or a comment.
int parseHive(std::string_view text, HiveData& out, int* badLine = nullptr);
std::string formatHive(HiveData const& hive);

std::string quote(std::string_view raw);

}  // namespace VX::Reg::detail
