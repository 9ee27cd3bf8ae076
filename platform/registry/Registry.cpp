/*
 * Carries out the public registry calls on the hive text form and the hive file functions. A Key
 * is filled only through KeyAccess, after its path was found in a freshly loaded hive; it records
 * the hive file, the stored path and the access mode. Reads go through readKey, which loads the
 * whole file on every call. Writes go through updateHive with a callback that edits the loaded
 * HiveData and sets changed when something differs. Hive and path checks run before any file
 * access.
 */
#include "platform/registry/Registry.h"

#include "platform/registry/HiveFile.h"
#include "platform/registry/HiveText.h"

namespace VX::Reg {

using detail::HiveData;
using detail::KeyData;

// The friend through which Key's private fields are set.
struct KeyAccess {
  static void fill(Key& key, Hive hive, std::string path, std::string file, Access access) {
    key.hive_ = hive;
    key.path_ = std::move(path);
    key.file_ = std::move(file);
    key.access_ = access;
    key.open_ = true;
  }
};

namespace {

// Only the three enum values 0 to 2 pass; a Hive cast from any other int is refused.
bool validHive(Hive hive) {
  int n = static_cast<int>(hive);
  return n >= 0 && n <= 2;
}

// An empty side returns the other unchanged, so no stray separator appears: ("", "Maker") gives
// "Maker", and ("Software", "Maker") gives "Software\\Maker".
std::string joinPath(std::string_view parent, std::string_view sub) {
  if (parent.empty()) return std::string(sub);
  if (sub.empty()) return std::string(parent);
  std::string path(parent);
  path += '\\';
  path += sub;
  return path;
}

// Stores the found key's stored path, so key.path() has the case the key was created with. key is
// untouched on every failure. The replaceability check comes only after the key was found, so a
// missing key answers NotFound even for Write.
int openAt(Hive hive, std::string file, std::string_view path, Access access, Key& key) {
  HiveData data;
  int rc = detail::loadHive(file, data);
  if (rc != Ok) return rc;
  KeyData const* found = data.find(path);
  if (!found) return NotFound;
  if (access == Access::Write && (rc = detail::checkReplaceable(file)) != Ok) return rc;
  KeyAccess::fill(key, hive, found->path, std::move(file), access);
  return Ok;
}

// Reads the opened key afresh; KeyDeleted when it has gone since it was opened.
int readKey(Key const& key, HiveData& data, KeyData const*& found) {
  if (!key.isOpen()) return InvalidHandle;
  int rc = detail::loadHive(key.file(), data);
  if (rc != Ok) return rc;
  // The stored path is folded again for this lookup, so a key recreated in another case is still
  // found.
  found = data.find(key.path());
  return found ? Ok : KeyDeleted;
}

// Refuses closed and read-only handles before loading anything. The key is looked up inside the
// callback, against the data updateHive loaded, so a key deleted since opening answers KeyDeleted.
int writeKey(Key const& key, std::function<int(KeyData&, bool&)> const& change) {
  if (!key.isOpen()) return InvalidHandle;
  if (key.access() != Access::Write) return AccessDenied;
  return detail::updateHive(key.file(), [&](HiveData& data, bool& changed) {
    KeyData* found = data.find(key.path());
    return found ? change(*found, changed) : KeyDeleted;
  });
}

}  // namespace

// An invalid hive gives "" without calling hivePath.
std::string hiveFile(Hive hive) { return validHive(hive) ? detail::hivePath(hive) : std::string(); }

int openKey(Hive hive, std::string_view path, Access access, Key& key) {
  if (!validHive(hive)) return InvalidParameter;
  if (int rc = detail::checkKeyPath(path); rc != Ok) return rc;
  return openAt(hive, detail::hivePath(hive), path, access, key);
}

// The parent is re-read now, so a parent deleted since opening answers KeyDeleted. An empty
// subPath reopens the parent itself. The file comes from the parent's handle, not from the current
// environment.
int openKey(Key const& parent, std::string_view subPath, Access access, Key& key) {
  if (!parent.isOpen()) return InvalidHandle;
  if (int rc = detail::checkKeyPath(subPath); rc != Ok) return rc;
  HiveData data;
  KeyData const* found = nullptr;
  if (int rc = readKey(parent, data, found); rc != Ok) return rc;
  return openAt(parent.hive(), parent.file(), joinPath(found->path, subPath), access, key);
}

int queryValue(Key const& key, std::string_view name, std::string& value) {
  HiveData data;
  KeyData const* found = nullptr;
  if (int rc = readKey(key, data, found); rc != Ok) return rc;
  detail::Value const* v = found->find(name);
  if (!v) return NotFound;
  // On NotFound, value keeps what the caller put in it.
  value = v->data;
  return Ok;
}

int setValue(Key const& key, std::string_view name, std::string_view value) {
  return writeKey(key, [&](KeyData& k, bool& changed) {
    detail::Value const* v = k.find(name);
    // An identical value leaves changed false.
    if (v && v->data == value) return Ok;
    k.set(name, std::string(value));
    changed = true;
    return Ok;
  });
}

int deleteValue(Key const& key, std::string_view name) {
  return writeKey(key, [&](KeyData& k, bool& changed) {
    // One result serves as both the changed flag and the answer.
    changed = k.erase(name);
    return changed ? Ok : NotFound;
  });
}

int enumKeys(Key const& key, std::vector<std::string>& names) {
  HiveData data;
  KeyData const* found = nullptr;
  if (int rc = readKey(key, data, found); rc != Ok) return rc;
  names = data.children(found->path);
  return Ok;
}

int enumValues(Key const& key, std::vector<std::pair<std::string, std::string>>& values) {
  HiveData data;
  KeyData const* found = nullptr;
  if (int rc = readKey(key, data, found); rc != Ok) return rc;
  values.clear();
  for (detail::Value const& v : found->values) values.emplace_back(v.name, v.data);
  return Ok;
}

int createKey(Hive hive, std::string_view path) {
  if (!validHive(hive)) return InvalidParameter;
  if (int rc = detail::checkKeyPath(path); rc != Ok) return rc;
  return detail::updateHive(detail::hivePath(hive), [&](HiveData& data, bool& changed) {
    // An existing key is left alone. A missing one is added with all its missing parents.
    if (!data.find(path)) {
      data.ensure(path);
      changed = true;
    }
    return Ok;
  });
}

int deleteKey(Hive hive, std::string_view path) {
  if (!validHive(hive)) return InvalidParameter;
  if (int rc = detail::checkKeyPath(path); rc != Ok) return rc;
  // Checked after checkKeyPath because "" passes that check.
  if (path.empty()) return InvalidParameter;  // the root is not a key that can go
  return detail::updateHive(detail::hivePath(hive), [&](HiveData& data, bool& changed) {
    // NotFound returns without setting changed.
    if (!data.find(path)) return NotFound;
    data.erase(path);
    changed = true;
    return Ok;
  });
}

std::string quoted(std::string_view text) { return detail::quote(text); }

char const* codeName(int code) {
  switch (code) {
    case Ok: return "ERROR_SUCCESS";
    case NotFound: return "ERROR_FILE_NOT_FOUND";
    case AccessDenied: return "ERROR_ACCESS_DENIED";
    case InvalidHandle: return "ERROR_INVALID_HANDLE";
    case InvalidParameter: return "ERROR_INVALID_PARAMETER";
    case BadPathname: return "ERROR_BAD_PATHNAME";
    case BadDatabase: return "ERROR_BADDB";
    case CantRead: return "ERROR_CANTREAD";
    case CantWrite: return "ERROR_CANTWRITE";
    case KeyDeleted: return "ERROR_KEY_DELETED";
    default: return "ERROR_UNKNOWN";
  }
}

}  // namespace VX::Reg
