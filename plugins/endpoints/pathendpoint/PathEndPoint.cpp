#include "plugins/endpoints/pathendpoint/PathEndPoint.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>

#include "base/Report.h"
#include "environment/Environment.h"
#include "environment/Logs.h"
#include "plugins/endpoints/pathendpoint/EditionLock.h"
#include "plugins/endpoints/pathendpoint/EditionNote.h"
#include "plugins/endpoints/pathendpoint/FileSink.h"
#include "plugins/endpoints/pathendpoint/FoldersMade.h"
#include "plugins/endpoints/pathendpoint/PathNames.h"
#include "plugins/protocols/json/rev-1/SimpleJSONParser.h"
#include "stream/SimpleXMLParser.h"
#include "table/Cell.h"
#include "table/Except.h"
#include "table/Npos.h"
#include "table/Table.h"

namespace VX {

namespace {

// A text read as a number and truncated to a whole number; false when it is no number.
bool wholeNumber(Cell const& cell, int& value) {
  if (cell.isA() != NumericCell) return false;
  int read = 0;
  cell.get(read).ignore();
  value = read;
  return true;
}

void log(Str const& text, Status::State state, int level) {
  Status status;
  status.set(text, state, -1);
  Logs::send(Str("VX"), Report(status, Str(__FILE__), __LINE__), level).ignore();
}

Str const Unnamed("[Not Named]");

Str joined(Str const& folder, Str const& name) {
  return folder + Str(std::string(1, Environment::PathSeparator)) + name;
}

// The name of a file without its folder.
Str leafOf(Str const& path) {
  std::string const& text = path.str();
  std::size_t const slash = text.rfind(Environment::PathSeparator);
  return slash == std::string::npos ? path : Str(text.substr(slash + 1));
}

Str numbered(Str const& name, int edition) { return name + "." + Cell(static_cast<double>(edition)).text(); }

// Why the file a sink reads is there but cannot be read ("Unable to read file <path> : <reason>. "); empty when
// it can be, or is not there.
Str unreadable(Ptr<Sink> const& sink) {
  Ptr<FileSink> file = sink.dynamicCast<FileSink>();
  if (file.isNull() || file->path().empty()) return Str();
  int in = ::open(file->path().data(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (in >= 0) {
    ::close(in);
    return Str();
  }
  int const reason = errno;
  if (reason == ENOENT || reason == ENOTDIR) return Str();
  return Str("Unable to read file ") + file->path() + " : " + std::string(std::strerror(reason)) + ". ";
}

}  // namespace

PathEndPoint::PathEndPoint() : EndPoint(Str(), 1) {}
PathEndPoint::PathEndPoint(Str const& root) : EndPoint(root, 1) {}
PathEndPoint::PathEndPoint(PathEndPoint const& other) = default;
PathEndPoint& PathEndPoint::operator=(PathEndPoint const& other) = default;
PathEndPoint::~PathEndPoint() = default;

Status PathEndPoint::open(bool mustExist) {
  // The folders made for a save are that save's: removed again when it fails.
  std::vector<Str> made;
  Status status;
  {
    Environment::FoldersMadeHere recording(made);
    status = createDirectory(root(), mustExist, false);
  }
  if (!mustExist) rootFolders = std::move(made);
  return status;
}

Status PathEndPoint::close() const { return Status(); }

Status PathEndPoint::writeFile(Str const& folder, Str const& name, Str const& type, Ptr<Table>& persistence,
                               Ptr<Table>& table, bool edition, Ptr<Sink>& sink) const {
  Ptr<Protocol> const& protocol = getWriteProtocol();
  if (protocol.isNull()) return Status::makeError("No write protocol set for the end point");
  sink = createSink(protocol, folder, name, edition ? Edition : type);
  if (sink.isNull()) return Status::makeError("No sink for the file");
  Ptr<FileSink> file = sink.dynamicCast<FileSink>();
  // Editions are created, never replaced.
  if (edition && !file.isNull() && Environment::checkExistence(file->path()))
    return Status() << "Edition file " << file->path() << " already exists";
  return protocol->setProtocolStream(sink, persistence, table);
}

Status PathEndPoint::save(Ptr<Table>& persistence, Ptr<Table>& table, Str const& type) const {
  // Every folder this save makes, the root's included, goes again unless the save succeeds, and unless another
  // save holds it: the lock is let go first, and a save waiting for it either takes the folder over or finds it
  // gone and makes it again.
  FoldersMade made(std::exchange(rootFolders, {}));
  EditionLock editions;
  Str name = Unnamed;
  Str folder;
  int edition = 0;
  if (type.comparePrefix(Edition, true, 1) == 0) VX_THROW("Updates to editions not permitted");

  Status result;
  if (type.comparePrefix(Attribute, true, 1) != 0) {
    result = readGenreAttributes(persistence);
    if (result.ok()) result = validateAttributes(persistence);
  }
  Ptr<Table> genre;
  if (persistence.isNull() || !persistence->get(Str("Genre"), 1).get(genre).ok() || genre.isNull())
    VX_THROW("Genre details not found");
  if (result.ok()) result = createMoniker(genre, folder);
  if (result.ok()) {
    Cell const& nameCell = persistence->get(Str("Name"), 1);
    if (nameCell.isA() == EmptyCell) VX_THROW("No name specified for file save operation");
    nameCell.get(name, 0).ignore();
    result = PathNames::checkName(name, "Table", PathNames::LongestSavedName);
  }
  if (result.ok()) result = createDirectory(folder, false, false);
  // The edition number is chosen under the lock that both commits hold.
  if (result.ok() && numbersEditions(persistence, type)) result = lockEditions(editions, folder, name, true);
  if (result.ok()) result = processAudit(folder, persistence, type, edition);
  if (!result.ok()) return result;

  // Both files are written before either is put in place: a save that fails on the way commits nothing.
  Str const editionFolder = joined(folder, name);
  Ptr<Sink> editionSink;
  Ptr<Sink> tableSink;
  if (edition != 0) {
    result = createDirectory(editionFolder, false, true);
    if (result.ok())
      result = writeFile(editionFolder, numbered(name, edition), type, persistence, table, true, editionSink);
  }
  if (result.ok()) result = writeFile(folder, name, type, persistence, table, false, tableSink);
  Ptr<FileSink> editionFile = editionSink.dynamicCast<FileSink>();
  Ptr<FileSink> tableFile = tableSink.dynamicCast<FileSink>();
  // A folder removed or replaced under this save's lock orders nothing: another save may hold the one now there.
  if (result.ok() && editions.held() && !editions.holds(editionFolder))
    result = Status() << "Unable to save " << name << " : its edition folder " << editionFolder
                      << " was removed or replaced while this save held it";
  // The note names the edition until the table's file has followed it, for a save killed in between.
  bool const noted = !editionFile.isNull() && !tableFile.isNull() && editions.held();
  if (result.ok() && noted)
    result = EditionNote::write(editionFolder, edition, leafOf(editionFile->path()), leafOf(tableFile->path()));
  // A save without an edition settles a note left for its file before it commits: the note must not later put
  // an older edition over what this save wrote.
  if (result.ok() && !editions.held() && !tableFile.isNull()) {
    bool settle = false;
    for (EditionNote::Name which : {EditionNote::Current, EditionNote::Earlier}) {
      EditionNote note;
      settle = settle || (findNote(folder, name, which, note) && note.tableFile() == leafOf(tableFile->path()));
    }
    if (settle) result = lockEditions(editions, folder, name, false);
  }
  if (result.ok() && !editionFile.isNull()) result = editionFile->commit(false);
  if (result.ok() && !tableFile.isNull()) {
    result = tableFile->commit(true);
    // The edition stands only beside the table it copies.
    if (!result.ok() && !editionFile.isNull()) editionFile->withdraw();
  }
  if (noted) EditionNote::remove(editionFolder, EditionNote::Current);
  if (result.ok()) made.keep();

  if (result.ok())
    log(Str("PathEndPoint: save to ") + folder, Status::OK, 5);
  else
    log(Str("PathEndPoint: failed to save to ") + folder + " : " + result.message(false), Status::warning, 4);
  return result;
}

Status PathEndPoint::load(Ptr<Table>& persistence, Ptr<Table>& table, Str const& type) const {
  Ptr<Table> genre;
  if (persistence.isNull() || !persistence->get(Str("Genre"), 1).get(genre).ok() || genre.isNull())
    VX_THROW("Genre details not found");
  Str folder;
  Status result = createMoniker(genre, folder);
  if (!result.ok()) return result;

  Str name = Unnamed;
  Cell const& nameCell = persistence->get(Str("Name"), 1);
  if (nameCell.isA() != EmptyCell) nameCell.get(name, 0).ignore();
  result = PathNames::checkName(name, "Table");
  if (!result.ok()) return result;
  int edition = 0;
  Ptr<Sink> sink;
  if (wholeNumber(persistence->get(Str("Edition"), 1), edition) && edition > 0) {
    folder = joined(folder, name);
    name = numbered(name, edition);
  } else {
    // A save is between its commits, stopped or killed there: its edition, once in place, is the latest the
    // table has, and the committed files are whole. The load reads it, waits for nothing and mends nothing.
    for (EditionNote::Name which : {EditionNote::Current, EditionNote::Earlier}) {
      EditionNote note;
      if (sink.isNull() && findNote(folder, name, which, note) && note.tableFile() == fileName(folder, name, type) &&
          note.current())
        sink = createSink(getWriteProtocol(), joined(folder, name), numbered(name, note.edition()), Edition);
    }
  }

  // Read into a table of its own: a protocol that finds no table in the file leaves the pointer as it
  // was, and a table the caller passed in must not pass for what was loaded.
  Ptr<Table> loaded;
  if (sink.isNull()) sink = createSink(getWriteProtocol(), folder, name, type);
  Str protocolName;
  int revision = -1;
  if (!sink.isNull()) result = getReadProtocolName(sink, protocolName, revision);
  // A file that is there but cannot be read is not one of unknown protocol: no hint would read it either.
  Str const unread = result.ok() ? Str() : unreadable(sink);
  if (!unread.empty()) {
    result = Status::makeError(unread);
    protocolName = Str();
    revision = -1;
  } else if (sink.isNull() || !result.ok() || protocolName.empty()) {
    result.clear();
    protocolName = Str();
    revision = -1;
    Cell const& hint = persistence->get(Str("Protocol"), 1);
    if (hint.isA() != EmptyCell) hint.get(protocolName, 0).ignore();
    wholeNumber(persistence->get(Str("Revision"), 1), revision);
    if (protocolName.empty())
      result << "Unable to identify protocol from Dravel - provide hint within Moniker to attempt loading";
  }
  if (result.ok()) {
    // The name becomes a plug-in file name: only a plain name may go on to the loader.
    if (!PathNames::isPlainName(protocolName))
      VX_THROW(Str("Protocol name '") + protocolName + "' is not the name of a protocol");
    Ptr<Protocol const> protocol;
    result = getProtocol(protocolName, revision, protocol);
    if (result.ok() && protocol.isNull()) result << "Protocol " << protocolName << " not available";
    if (result.ok()) result = protocol->getProtocolStream(sink, persistence, loaded, true);
    // A database protocol asks the file for a query or a procedure, which a file sink refuses with a
    // bare "Not implemented": say what went wrong instead.
    if (result.state == Status::error && result.text == Str("Not implemented"))
      result = Status::makeError(Str("Protocol ") + protocolName + " cannot read files");
  }
  // Every load that leaves no table ends so, straight after whatever failure came before.
  if (loaded.isNull())
    result << "Dravel not created using Protocol " << protocolName << ":" << revision;
  else
    table = loaded;
  if (result.ok()) log(Str("PathEndPoint: load from ") + folder, Status::OK, 5);
  return result;
}

Status PathEndPoint::lockEditions(EditionLock& lock, Str const& folder, Str const& name, bool make) const {
  Str const editionFolder = joined(folder, name);
  bool held = false;
  // A folder that a failed save removed while this one waited is made again.
  for (int attempt = 0; !held && attempt < 100; ++attempt) {
    if (make) {
      Status made = createDirectory(editionFolder, false, true);
      // The folder the table's editions go in is itself a table's edition folder (the category T holding X is
      // where T keeps its editions), and a save of that table holds it past the wait; one of an earlier build, or
      // a save stopped while it made a folder there, names no holder.
      if (!made.ok() && EditionLock::heldElsewhere(folder)) {
        bool const named = Environment::checkExistence(joined(folder, Str(EditionLock::HolderFile)));
        return Status() << "Unable to save " << name << " : "
                        << (named ? "a save of " + leafOf(folder) : Str("another save")) << " holds " << folder;
      }
      if (!made.ok()) return made;
    }
    Status taken = lock.take(editionFolder, name, held);
    if (!taken.ok()) return taken;
    if (!held && !make) return Status();
  }
  if (!held) return Status() << "Unable to lock " << editionFolder;
  // A save killed between its commits left its note: its edition becomes its table's file while nothing has
  // changed that file since and no later edition is there; otherwise the note has been outlived and just goes.
  // A note of an earlier build is settled alike; once either has mended, the other no longer finds the file as
  // it recorded it.
  for (EditionNote::Name which : {EditionNote::Current, EditionNote::Earlier}) {
    EditionNote note;
    if (!findNote(folder, name, which, note)) continue;
    Status mended = note.mend();
    if (!mended.ok()) return mended;
    EditionNote::remove(editionFolder, which);
  }
  return Status();
}

Str PathEndPoint::fileName(Str const& folder, Str const& name, Str const& type) const {
  Ptr<FileSink> file = createSink(getWriteProtocol(), folder, name, type).dynamicCast<FileSink>();
  return file.isNull() ? Str() : leafOf(file->path());
}

bool PathEndPoint::findNote(Str const& folder, Str const& name, EditionNote::Name which, EditionNote& note) const {
  Str const editionFolder = joined(folder, name);
  if (!EditionNote::find(editionFolder, which, note)) return false;
  Str const editionFile = fileName(editionFolder, numbered(name, note.edition()), Edition);
  Str const tableFile = fileName(folder, name, Object);
  // The bare number an earlier build's save left: that save numbered an edition of the table's own file.
  if (note.bare() && note.edition() > 0) note.assume(editionFile, tableFile);
  // Only a table's own file has editions, and its edition is the file this end point gives it: a note naming
  // any other file names nothing, and goes with the next save, having moved nothing.
  if (note.edition() > 0 && (note.editionFile() != editionFile || note.tableFile() != tableFile)) {
    note.forget();
  }
  return true;
}

Status PathEndPoint::getReadProtocolName(Ptr<Sink>& sink, Str& name, int& revision) const {
  std::istream* in = nullptr;
  Status result = sink->read(in);
  if (!result.ok()) return result;
  if (!in) return Status::makeError("No stream to read from");
  std::string first;
  std::getline(*in, first);
  // A file of one line without a line end, or an empty one, names nothing.
  if (in->eof()) return result;
  if (!first.empty() && first.back() == '\r') first.pop_back();
  Str line(std::move(first));
  if (!isTextProtocol(*in, line, name, revision) && !isXMLProtocol(*in, line, name, revision) &&
      !isJSONProtocol(*in, line, name, revision))
    result << "Unrecognised input stream data: no known protocol detected";
  return result;
}

bool PathEndPoint::isTextProtocol(std::istream&, Str const& line, Str& name, int& revision) const {
  std::istringstream words(line.str());
  std::string first, second, third;
  words >> first;
  name = Str(first);
  if (first != "TableProtocol" || !(words >> second)) return false;
  name = Str(second);
  if (words >> third) wholeNumber(Cell(Str(third)), revision);
  return true;
}

bool PathEndPoint::isXMLProtocol(std::istream& in, Str const& line, Str& name, int& revision) const {
  if (!SimpleXMLParser::isXML(line)) return false;
  SimpleXMLParser parser(in);
  Str element;
  Ptr<Table> attributes;
  if (parser.processElementName(element, attributes) && element == Str("Dravel") && !attributes.isNull()) {
    name = attributes->get(Str("Protocol"), 1).text();
    wholeNumber(attributes->get(Str("Revision"), 1), revision);
  }
  return true;
}

bool PathEndPoint::isJSONProtocol(std::istream&, Str const& line, Str& name, int& revision) const {
  std::stringstream words(line.str());
  if (!SimpleJSONParser::isJSON(words)) return false;
  std::string word;
  int count = 2;
  std::string protocol;
  while (count < 10 && words >> word) {
    ++count;
    if (count == 7) protocol = word;
  }
  if (count < 7) {
    name = Str();
    return true;
  }
  name = protocol.size() >= 2 ? Str(protocol.substr(1, protocol.size() - 2)) : Str();
  int read = 0;
  if (count == 10 && words >> read) revision = read;
  return true;
}

Status PathEndPoint::canValidate(Ptr<Table>& attributes, Ptr<Table>& categories, Str&, Str& className, Str& schema,
                                 int& schemaEdition) {
  Ptr<Table> persistence;
  if (attributes.isNull() || !attributes->get(Str("Persistence"), 1).get(persistence).ok() || persistence.isNull())
    return Status::makeError("Unable to access genre data in attributes");
  int revision = -1;
  wholeNumber(persistence->atXPath(Str("Genre/Revision"), false), revision);

  Ptr<Table> genreAttributes;
  Status result = loadGenreAttributes(Ptr<Table const>(persistence), genreAttributes);
  if (!result.ok()) return result;
  schemaEdition = -1;
  Ptr<Table> genre;
  if (genreAttributes.isNull() || !genreAttributes->get(Str("Genre"), 1).get(genre).ok() || genre.isNull())
    return Status::makeError("Unable to access genre data in attributes");

  genre->get(Str("Categories"), 1).get(categories).ignore();
  Ptr<Table> validation;
  genre->get(Str("Validation"), 1).get(validation).ignore();
  className = genre->get(Str("Class"), 1).text();
  if (revision == -1) wholeNumber(genre->get(Str("Revision"), 1), revision);
  if (validation.isNull() || revision < 1) return Status::makeError("No validation data supplied");

  Table const& rows = *validation;
  for (std::size_t i = 1; i < rows.items(); ++i) {
    int genreRevision = 0;
    if (wholeNumber(rows.at(Str("Genre Revision"), i), genreRevision) && genreRevision == revision) {
      wholeNumber(rows.at(Str("Schema Edition"), i), schemaEdition);
      schema = rows.at(Str("Validation Schema"), i).text();
      break;
    }
  }
  if (schemaEdition == -1 && schema.empty()) return Status::makeError("No validation data found");
  return Status();
}

Status PathEndPoint::setRoot(Str const& arena, Str const& root) {
  // A root whose link cannot be resolved is still taken as written, but the caller hears of it.
  Str expanded = root;
  Status status = Environment::expandedPath(root, expanded);
  Status set = EndPoint::setRoot(arena, expanded);
  return status.ok() ? set : status;
}

Status PathEndPoint::getAttributes(Ptr<Table>& attributes) const {
  if (attributes.isNull()) attributes = makePtr<Table>(Str("Arena Properties"));
  attributes->at(Str("EndPoint Name"), npos) = Cell(name());
  Ptr<Protocol> const& protocol = getWriteProtocol();
  if (!protocol.isNull()) attributes->at(Str("Protocol"), npos) = Cell(protocol->name());
  return Status();
}

Status PathEndPoint::getGenres(Ptr<Table>&) const { return Status(); }

Status PathEndPoint::getCategories(Str const&, std::vector<Str> const&, std::vector<Str> const&, Ptr<Table>&,
                                   Str const&) const {
  return Status::makeError("PathEndPoint::getCategories Not implemented");
}

Status PathEndPoint::getObjects(Ptr<Table const> const&, Str const&, Ptr<Table>&, Str const&) const {
  return Status::makeError("PathEndPoint::getObjects Not implemented");
}

Status PathEndPoint::getEditions(Ptr<Table const> const&, Str const&, Ptr<Table>&) const { return Status(); }

Str PathEndPoint::genreAttributesLocation() const { return Str(); }

Status PathEndPoint::getLatestEdition(Str const&, Str const&, Ptr<Protocol>, int&) const {
  return Status::makeError("Not implemented");
}

Status PathEndPoint::createDirectory(Str const&, bool, bool) const {
  return Status::makeError("method should not be invoked");
}

Status PathEndPoint::createMoniker(Ptr<Table const>, Str&) const {
  VX_THROW("Unsupported End Point Type to invoke CreateMoniker");
}

Ptr<Sink> PathEndPoint::createSink(Ptr<Protocol>, Str const&, Str const&, Str const&) const {
  return Ptr<Sink>(makePtr<FileSink>());
}

Str PathEndPoint::getUser() const { return Str(); }

Str PathEndPoint::genreAuditLocation() const { return Str(); }

}  // namespace VX
