#pragma once
// The environment library's view of the platform: text conversion, folders, the maker's name, registry settings,
// locations, the user, links and listings.
#include <cstdint>
#include <locale>
#include <string>
#include <vector>

#include "base/Status.h"
#include "base/Str.h"
#include "include/Export.h"
#include "table/Ptr.h"

namespace VX {

class Library;
class Table;

class VX_EXPORT Environment {
public:
  // The registry roots; any other value is refused.
  enum HiveType : std::int32_t { LocalMachine = 0, CurrentUser = 1, ClassesRoot = 2 };

  // Joins the parts of every file path the system builds.
  static constexpr char PathSeparator = '/';

  // Narrow text is UTF-8 whatever the locale (the argument is kept for callers that pass one). A byte
  // sequence that is not UTF-8 becomes '?', one per offending byte.
  static std::wstring ToWide(char const* text, std::locale const& locale = std::locale());
  // UTF-8 of each character; a value that is no Unicode scalar becomes defaultChar.
  static std::string ToNarrow(wchar_t const* text, wchar_t defaultChar = L'?',
                              std::locale const& locale = std::locale());

  // Creates the folder and its missing parents, top down. OK when something already exists at the path or
  // the path has no separator. A hidden folder is recorded in its parent's ".hidden" file. Never throws.
  // Each folder is made, and its name listed, under a lock on its parent that removeDirectory takes too;
  // the list is replaced whole, never edited in place, and the name is listed before the folder is made, so
  // neither another process nor a kill leaves a hidden folder unlisted. A wait for that lock ends only when one
  // holder has held it for Bounds::SaveWaitMilliseconds: "Failed to create directory <path> : another process
  // holds <parent>". One holder is the process the parent's LockHolderFile names, while that process runs and
  // the name stays; otherwise whoever holds the lock while the parent does not change, as each change of its
  // entries changes it. So processes changing the parent in turn keep a waiting one waiting, however long.
  static Status createDirectory(Str const& path, bool hidden);
  // Removes the folder when it is empty, and takes its name off its parent's ".hidden" list (the list goes too
  // when no name is left in it), both under the parent's lock. OK when nothing is at the path; "Failed to
  // remove directory <path>" when the folder holds anything or cannot be removed, which leaves it as it was, and
  // "Failed to remove directory <path> : another process holds <parent>" after a wait bounded as
  // createDirectory's. Never throws.
  static Status removeDirectory(Str const& path);
  // The file in which a process holding a folder's lock for longer than one change of its entries (a save
  // holding a table's editions) names itself while it holds it: "<process id> <moment taken>\n", so that no two
  // takes of one folder share a name.
  static constexpr char const* LockHolderFile = ".vx-edition-holder";
  // The name in the LockHolderFile of the folder opened as folderHandle; empty when there is none.
  static std::string lockHolder(int folderHandle);
  // While one lives, the folders that createDirectory makes on this thread are added to the list it was
  // given, outermost first: those its own mkdir made, not one that was there, or that another process made
  // first. One made inside another's life takes the folders until it ends.
  class VX_EXPORT FoldersMadeHere {
  public:
    explicit FoldersMadeHere(std::vector<Str>& list) noexcept;
    ~FoldersMadeHere();
    FoldersMadeHere(FoldersMadeHere const&) = delete;
    FoldersMadeHere& operator=(FoldersMadeHere const&) = delete;

  private:
    std::vector<Str>* previous;
  };
  // Something (file or folder) exists at the path.
  static bool checkExistence(Str const& path);
  // The maker's name, from which registry keys and per-user folders are built.
  static Str CompanyName();

  // Registry state variables (StateVariables.cpp). Keys are opened, never created; a read or write aimed at the
  // local machine falls back to the current user when the machine's key cannot be used.
  static Status readStateVariable(HiveType hive, Str const& key, Str const& name, Str& value, Str const& defaultValue);
  static Status readStateVariable(Str const& key, Str const& name, Str& value, Str const& defaultValue);
  static Status readStateVariable(Str const& key, Str const& name, int& value, int defaultValue);
  static Status setStateVariable(HiveType hive, Str const& key, Str const& name, Str const& value, bool view32 = false);
  static Status removeStateVariable(HiveType hive, Str const& key, Str const& name, bool view32 = false);

  // Locations, the user and links (Locations.cpp).
  static Str const& getPluginLocation();
  static Status setLoadLibraryLocation(Ptr<Table const> const& table);
  static Str getLoadLibraryLocation(Str const& type, Str const& name, int revision, Str const& role);
  static Ptr<Library> getLibrary(Str const& name);
  static Str getUserName();
  static Str getUserAppDataLocation();
  static Str getUserMachineAppDataLocation();
  static Status expandedPath(Str const& path, Str& expanded);
  static Status getDefaultStreamDetails(Str& protocol, Str& endPoint, int& protocolRevision, int& endPointRevision);

  // Listings (Listing.cpp). Appends the full paths of the entries of directory matching prefix + "*." +
  // extension, in path order or by last change.
  static Status listDirectoryContents(std::vector<Str>& files, Str const& directory, Str const& prefix,
                                      Str const& extension, bool directories, bool recurse, bool byDate,
                                      bool skipHidden);
  // A new table "Files" of library names and versions of the paths that lie in directory.
  static Status listFiles(std::vector<Str> const& files, Str const& directory, Ptr<Table>& table);

  Environment(Environment const& other);
  Environment& operator=(Environment const& other);
  virtual ~Environment();

protected:
  static Environment& instance();
  // A new, unloaded library object of this name with the plug-in suffix.
  Ptr<Library> library(Str const& name) const;
  static Status resolveLink(Str const& link, Str& target);

private:
  friend class Inventory;
  friend class PluginRegistry;

  Environment();
  // The folder to load the plug-in of kind type, library name and revision (-1: any) from.
  Str internalGetLocation(Str const& type, Str const& name, int revision, Str const& role) const;

  Str pluginLocation;
  Str suffix;
  Ptr<Table const> loadLibraryLocation;
};

}  // namespace VX
