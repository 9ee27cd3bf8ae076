/*
 * Maps an arena onto a folder tree under root(): genre and category names become nested folders,
 * and each table's file carries the suffix fileSuffix picks. createMoniker turns a genre table's
 * "Genre" and "Categories" cells into that folder path and throws on any bad name. Every listing
 * (genres, categories, objects, editions) goes through listDirectory, which answers bare entry
 * names. getLatestEdition reads edition numbers out of file names of the form name.N.suffix.
 */
#include "plugins/endpoints/folderendpoint/rev-1/FolderEndPoint.h"

#include <string>

#include "base/Report.h"
#include "environment/Environment.h"
#include "environment/Logs.h"
#include "plugins/endpoints/folderendpoint/rev-1/FolderSink.h"
#include "plugins/endpoints/pathendpoint/PathNames.h"
#include "table/Cell.h"
#include "table/Except.h"
#include "table/Npos.h"
#include "table/Table.h"

namespace VX {

namespace {

constexpr char Separator = Environment::PathSeparator;

// Copies folder so the caller's string is untouched; an empty name still leaves a trailing
// separator.
Str joined(Str const& folder, Str const& name) {
  Str path(folder);
  return path.append(Separator).append(name);
}

// Throws instead of returning, so callers such as createMoniker never come back with a failed
// Status.
[[noreturn]] void refuse(Status const& status) { throw Except(Report(status, Str(__FILE__), __LINE__)); }

bool isPrefixOf(Str const& type, Str const& word) { return type.comparePrefix(word, true, 1) == 0; }

}  // namespace

FolderEndPoint::FolderEndPoint() : PathEndPoint() { name(Str("Folder")); }
FolderEndPoint::FolderEndPoint(FolderEndPoint const& other) = default;
FolderEndPoint& FolderEndPoint::operator=(FolderEndPoint const& other) = default;
FolderEndPoint::~FolderEndPoint() = default;

// The order matters: Attribute and CSV keep their fixed suffixes whatever the protocol. With a
// protocol, getType answers for every other type, so "tbl" and "edt" apply only when no protocol
// is given. A type matching nothing gets an empty suffix.
Str FolderEndPoint::fileSuffix(Str const& type, Ptr<Protocol> const& protocol) {
  if (isPrefixOf(type, Attribute)) return Str("att");
  if (isPrefixOf(type, CSV)) return Str("csv");
  if (!protocol.isNull()) return protocol->getType(type);
  if (isPrefixOf(type, Object)) return Str("tbl");
  if (isPrefixOf(type, Edition)) return Str("edt");
  return Str();
}

Status FolderEndPoint::checkArena() {
  Status result;
  if (!Environment::checkExistence(root()))
    result << "Unable to access Arena "
           << ": cannot open directory : " << root() << " through FolderEndPoint";
  return result;
}

// Succeeds with an empty Status or throws. For root "/a", genre "G" and one category that splits
// into "x" and "y", folder becomes "/a/G/x/y".
Status FolderEndPoint::createMoniker(Ptr<Table const> genre, Str& folder) const {
  // Files must never land outside the arena, nor under "/" for an arena without a folder.
  if (root().empty()) refuse(Status() << "File location " << root() << " does not exist");
  Str genreName;
  if (!genre.isNull()) genre->at(Str("Genre"), 1).get(genreName, 0).ignore();
  // A null genre leaves genreName empty and is refused here, before genre is dereferenced below.
  if (genreName.empty()) refuse(Status::makeError("Genre name undefined in attributes"));
  Status checked = PathNames::checkName(genreName, "Genre");
  if (!checked.ok()) refuse(checked);

  Ptr<Table> categories;
  if (!genre->at(Str("Categories"), 1).get(categories).ok() || categories.isNull())
    refuse(Status::makeError("Categories undefined in attributes"));
  Str path = joined(root(), genreName);
  Table const& levels = *categories;
  // Item 0 is skipped; the categories start at item 1.
  for (std::size_t k = 1; k < levels.items(); ++k) {
    Str level;
    levels.at(Str("Categories"), k).get(level, 0).ignore();
    std::vector<Str> segments;
    checked = PathNames::splitCategory(level, segments);
    if (!checked.ok()) refuse(checked);
    for (Str const& segment : segments) path = joined(path, segment);
  }
  folder = path;
  return Status();
}

// Creates missing parents first, from the text before the last separator, and only the innermost
// folder takes hidden. mustExist is checked on the requested path alone, never on parents.
Status FolderEndPoint::createDirectory(Str const& path, bool mustExist, bool hidden) const {
  Status result;
  if (path.empty()) return result << "File location " << path << " does not exist";
  if (Environment::checkExistence(path)) return result;
  if (mustExist) return result << "File location " << path << " does not exist";
  std::string const& text = path.str();
  std::size_t last = text.rfind(Separator);
  // A path with no separator is answered as success without anything being created.
  if (last == std::string::npos) return result;
  // With last at 0, as in "/x", the parent is the file system root and is not recursed into.
  if (last > 0) {
    result = createDirectory(Str(text.substr(0, last)), false, false);
    if (!result.ok()) return result;
  }
  return Environment::createDirectory(path, hidden);
}

Ptr<Sink> FolderEndPoint::createSink(Ptr<Protocol> protocol, Str const& folder, Str const& name,
                                     Str const& type) const {
  return Ptr<Sink>(makePtr<FolderSink>(folder, name, fileSuffix(type, protocol)));
}

// Lists the files in folder/name that start with "name." and carry the edition suffix. Each is cut
// to its base name, its last extension is dropped, and the text after the next dot is read as the
// number: "T.12.edt" gives "T.12", then 12. The highest number wins whatever the listing order,
// and a dotted name like "a.b.3.edt" still yields 3.
Status FolderEndPoint::getLatestEdition(Str const& folder, Str const& name, Ptr<Protocol> protocol,
                                        int& edition) const {
  edition = 0;
  Str suffix = fileSuffix(Edition, protocol);
  std::vector<Str> files;
  Status result =
      Environment::listDirectoryContents(files, joined(folder, name), name + ".", suffix, false, false, false, false);
  if (!result.ok()) return result;
  bool found = false;
  for (std::size_t k = files.size(); k-- > 0;) {
    std::string text = files[k].str();
    std::size_t slash = text.rfind(Separator);
    if (slash != std::string::npos) text.erase(0, slash + 1);
    std::size_t dot = text.rfind('.');
    if (dot != std::string::npos) text.erase(dot);
    dot = text.rfind('.');
    // A file with a single dot, such as "T.edt", is passed over without a warning.
    if (dot == std::string::npos) continue;
    Cell number(Str(text.substr(dot + 1)));
    int value = 0;
    if (number.isA() == NumericCell && number.get(value).ok()) {
      if (!found || value > edition) edition = value;
      found = true;
    } else {
      // A stray file must not restart the numbering: it is passed over and reported.
      Status stray;
      stray.set(Str("Unable to establish edition from file ") + files[k], Status::warning, -1);
      Logs::send(Str("VX"), Report(stray, Str(__FILE__), __LINE__), 4).ignore();
    }
  }
  // No numeric file at all answers edition 0 with a "Not found" error, which callers can tell from
  // a listing failure.
  if (!found) {
    edition = 0;
    return Status::makeError("Not found");
  }
  return result;
}

Status FolderEndPoint::listDirectory(Str const& path, Str const& type, Str const& listName, bool directories,
                                     bool byTime, Ptr<Table>& out, bool skipHidden) const {
  Str suffix = directories ? Str() : fileSuffix(type, getWriteProtocol());
  // out is replaced before listing, so even a failed listing answers a fresh table holding only
  // its key at index 0.
  out = makePtr<Table>(listName);
  out->at(listName, 0);
  std::vector<Str> entries;
  Status result =
      Environment::listDirectoryContents(entries, path, Str("*"), suffix, directories, false, byTime, skipHidden);
  if (!result.ok()) return result;
  std::string const& base = path.str();
  for (Str const& entry : entries) {
    std::string const& full = entry.str();
    std::size_t at = full.find(base);
    // An entry is named by the text after the first occurrence of path plus one separator; an
    // entry without path in it is skipped. For a file, only the last extension is dropped:
    // "/a/G/T.tbl" under "/a/G" gives "T".
    if (at == std::string::npos || at + base.size() + 1 > full.size()) continue;
    std::string name = full.substr(at + base.size() + 1);
    if (!directories) {
      std::size_t dot = name.rfind('.');
      if (dot != std::string::npos) name.erase(dot);
    }
    out->at(listName, npos) = Cell::ofText(Str(name));  // a name that reads as a number is still a name
  }
  return result;
}

// The subfolders of root, hidden ones skipped.
Status FolderEndPoint::getGenres(Ptr<Table>& result) const {
  return listDirectory(root(), Str(), Str("Genres"), true, false, result, true);
}

Status FolderEndPoint::getCategories(Str const& genre, std::vector<Str> const& categories, std::vector<Str> const&,
                                     Ptr<Table>& result, Str const& type) const {
  Str path = joined(root(), genre);
  Status checked = PathNames::checkName(genre, "Genre");
  // Splitting stops at the first bad genre or category name, and that error is answered with an
  // empty "Categories" table.
  for (std::size_t k = 0; k < categories.size() && checked.ok(); ++k) {
    std::vector<Str> segments;
    checked = PathNames::splitCategory(categories[k], segments);
    for (Str const& segment : segments) path = joined(path, segment);
  }
  if (!checked.ok()) {
    result = makePtr<Table>(Str("Categories"));
    result->at(Str("Categories"), 0);
    return checked;
  }
  // Edition folders are hidden, so hidden entries are shown only for an edition-type listing.
  bool showHidden = type.comparePrefix(Edition, false, 1) == 0;
  return listDirectory(path, type, Str("Categories"), true, false, result, !showHidden);
}

Status FolderEndPoint::getObjects(Ptr<Table const> const& genre, Str const& type, Ptr<Table>& result,
                                  Str const&) const {
  Str folder;
  Status status = createMoniker(genre, folder);
  if (!status.ok()) return status;
  // Files of the type's suffix in the genre's folder, ordered by time, in a listing named after
  // the type.
  return listDirectory(folder, type, type, false, true, result, false);
}

Status FolderEndPoint::getEditions(Ptr<Table const> const& genre, Str const& name, Ptr<Table>& result) const {
  Str folder;
  Status checked = createMoniker(genre, folder);
  if (!checked.ok()) return checked;
  checked = PathNames::checkName(name, "Table");
  if (!checked.ok()) {
    result = makePtr<Table>(Str("Editions"));
    result->at(Str("Editions"), 0);
    return checked;
  }
  // Edition names keep their number, as in "T.3", because only the last extension is stripped.
  return listDirectory(joined(folder, name), Edition, Str("Editions"), false, true, result, false);
}

Status FolderEndPoint::getAttributes(Ptr<Table>& attributes) const {
  Ptr<Table> classes = makePtr<Table>(Str("Protocol Classes"));
  protocols(classes).ignore();
  // An attributes table the caller passes in is kept and extended; a new one is made only for
  // null.
  if (attributes.isNull()) attributes = makePtr<Table>(Str("Arena Properties"));
  // npos appends a new item, so repeated calls add one "Protocol Classes" entry each.
  attributes->at(Str("Protocol Classes"), npos) = Cell(classes);
  return Status();
}

Str FolderEndPoint::getUser() const { return Environment::getUserName(); }

}  // namespace VX
