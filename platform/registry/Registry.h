#pragma once
// A file-backed registry with the semantics of the Windows one: three hives (machine, user, classes), each a
// `.reg`-like text file; keys and value names compare without case and keep their case; values are strings.
// Every call answers a Windows error code, so callers written against the Windows registry keep their logic.
//
// Hive files: $VX_REGISTRY_DIR/{machine,user,classes}.reg when that variable is set; otherwise machine and classes
// in /etc/vx/registry/ and user in ${XDG_CONFIG_HOME:-$HOME/.config}/vx/registry/ (read at each call).
#include "include/Export.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace VX::Reg {

enum class Hive : int { Machine = 0, User = 1, Classes = 2 };
enum class Access : int { Read, Write };

// Windows error codes, as the registry functions return them.
inline constexpr int Ok = 0;
inline constexpr int NotFound = 2;           // ERROR_FILE_NOT_FOUND: no such key or value
inline constexpr int AccessDenied = 5;       // ERROR_ACCESS_DENIED: hive cannot be opened or replaced
inline constexpr int InvalidHandle = 6;      // ERROR_INVALID_HANDLE: a key that was never opened
inline constexpr int InvalidParameter = 87;  // ERROR_INVALID_PARAMETER: unknown hive, closed handle, root removal
inline constexpr int BadPathname = 161;      // ERROR_BAD_PATHNAME: ".." or empty segment or control byte in a key path
inline constexpr int BadDatabase = 1009;     // ERROR_BADDB: the hive file cannot be parsed
inline constexpr int CantRead = 1012;        // ERROR_CANTREAD
inline constexpr int CantWrite = 1013;       // ERROR_CANTWRITE
inline constexpr int KeyDeleted = 1018;      // ERROR_KEY_DELETED: the opened key has gone since

// An opened key: which hive file, the key's path as stored, and the access it was opened with. Holds no resource;
// every operation re-reads the hive, so changes made by other processes are seen at once.
class VX_EXPORT Key {
public:
  Key() = default;
  bool isOpen() const { return open_; }
  Hive hive() const { return hive_; }
  std::string const& path() const { return path_; }  // "" is the hive's root
  std::string const& file() const { return file_; }
  Access access() const { return access_; }

private:
  friend struct KeyAccess;
  Hive hive_ = Hive::Machine;
  std::string path_;
  std::string file_;
  Access access_ = Access::Read;
  bool open_ = false;
};

// Path of a hive's file under the current environment ("" when no home can be found for the user hive).
VX_EXPORT std::string hiveFile(Hive hive);

// Opens an existing key; path segments are separated by "\" and "" names the root. Never creates a key.
// Write access is refused (AccessDenied) when the hive file or its folder cannot be replaced.
VX_EXPORT int openKey(Hive hive, std::string_view path, Access access, Key& key);
VX_EXPORT int openKey(Key const& parent, std::string_view subPath, Access access, Key& key);

// Value names: "" is the key's default value (written "@" in the file).
VX_EXPORT int queryValue(Key const& key, std::string_view name, std::string& value);
VX_EXPORT int setValue(Key const& key, std::string_view name, std::string_view value);
VX_EXPORT int deleteValue(Key const& key, std::string_view name);

// Names of the direct subkeys, in name order without case; values in the order they were first written.
VX_EXPORT int enumKeys(Key const& key, std::vector<std::string>& names);
VX_EXPORT int enumValues(Key const& key, std::vector<std::pair<std::string, std::string>>& values);

// Set-up only (the command-line tool): create a key with its missing parents, and delete a key with its subkeys.
VX_EXPORT int createKey(Hive hive, std::string_view path);
VX_EXPORT int deleteKey(Hive hive, std::string_view path);

// Why the latest BadDatabase answer of this thread was given: the hive file and its line ("" before any).
VX_EXPORT std::string const& badHiveReason();

// The Windows name of a code, for messages ("ERROR_ACCESS_DENIED").
VX_EXPORT char const* codeName(int code);

// A text as the hive file writes it: in double quotes, with its escapes (for listings).
VX_EXPORT std::string quoted(std::string_view text);

}  // namespace VX::Reg
