// The EndPoint operations for genre attributes, validation data, editions and audit stamps.
#include <limits>

#include "base/Report.h"
#include "date/Timestamp.h"
#include "environment/Environment.h"
#include "stream/EndPoint.h"
#include "table/Cell.h"
#include "table/Except.h"
#include "table/Table.h"
#include "table/TableCopy.h"

namespace VX {

namespace {

[[noreturn]] void fail(Status const& status, int line) { throw Except(Report(status, Str("endpoint"), line)); }
[[noreturn]] void fail(char const* text, int line) { fail(Status::makeError(Str(text)), line); }

bool flag(Cell const& cell) {
  bool value = false;
  cell.get(value).ignore();
  return value;
}

}  // namespace

Status EndPoint::loadGenreAttributes(Ptr<Table const> persistence, Ptr<Table>& result) const {
  Str genre;
  if (!persistence.isNull()) {
    try {
      result = deepCopy(*persistence);
      result->atXPath(Str("Genre/Genre[1]"), Cell(), '/').get(genre, 0).ignore();
    } catch (Except const&) {
      genre = Str();
    }
  }
  if (genre.empty()) return Status();

  Status status;
  auto cached = m_genres.find(genre);
  if (cached != m_genres.end()) {
    result = cached->second;
  } else {
    // The request for the genre's attribute object: named after the genre, with no categories (so it
    // lives in the genre's own folder) and under genreAttributesLocation() when that is set.
    Ptr<Table> noCategories = makePtr<Table>();
    noCategories->at(0, 0) = Cell(Str("Categories"));
    result->atXPath(Str("Genre/Categories[1]"), false, '/') = Cell(noCategories);
    result->atXPath(Str("Name[1]"), false, '/') = Cell(genre);
    Str location = genreAttributesLocation();
    if (!location.empty()) result->atXPath(Str("Genre/Genre[1]"), false, '/') = Cell(location);
    // The object's own edition must not send the request to the edition copies, where the attribute
    // object never is.
    if (result->get(Str("Edition"), 0).isA() != EmptyCell) result->at(Str("Edition"), 1) = Cell();

    Ptr<Table> loaded;
    status = load(result, loaded, Attribute);
    if (status.ok() && !loaded.isNull()) {
      // A protocol hands the stored persistence table back in the loaded table's attributes; a table
      // that carries it in its own data is taken too.
      Cell stored;
      loaded->getAttribute(Str("Persistence"), stored).ignore();
      if (stored.isA() != TableCell) stored = loaded->atXPath(Str("Persistence"), Cell(), '/');
      Ptr<Table> attributes;
      status = stored.get(attributes);
      if (status.ok() && !attributes.isNull()) {
        // The cache keeps its own copy: the loaded table belongs to the protocol's plug-in, which must
        // not be pinned by an end point that outlives the request.
        result = deepCopy(*attributes);
        m_genres.emplace(genre, result);
      }
    }
  }
  // Callers always get their own copy: the cached table must not change under the next caller.
  if (!result.isNull()) result = deepCopy(*result);
  return status;
}

Status EndPoint::readGenreAttributes(Ptr<Table>& persistence) const {
  Ptr<Table> attributes;
  if (!loadGenreAttributes(Ptr<Table const>(persistence), attributes).ok() || attributes.isNull() ||
      persistence.isNull())
    return Status();
  Ptr<Table> genre;
  if (!persistence->at(Str("Genre"), 1).get(genre).ok() || genre.isNull()) return Status();

  int revision = -1;
  if (!genre->at(Str("Revision"), 1).get(revision).ok()) revision = -1;
  Str className;
  genre->at(Str("Class"), 1).get(className, 0).ignore();
  Str name, type;
  persistence->get(Str("Name"), 1).get(name, 0).ignore();
  persistence->get(Str("Type"), 1).get(type, 0).ignore();
  Cell const edition = persistence->get(Str("Edition"), 1);
  Ptr<Table> categories;
  bool hasCategories = genre->get(Str("Categories"), 1).get(categories).ok() && !categories.isNull();

  if (!name.empty()) attributes->at(Str("Name"), 1) = Cell(name);
  if (!type.empty()) attributes->at(Str("Type"), 1) = Cell(type);
  if (!className.empty()) attributes->atXPath(Str("Genre/Class"), false, '/') = Cell(className);
  if (revision > 0) attributes->atXPath(Str("Genre/Revision"), false, '/') = Cell(static_cast<double>(revision));
  if (hasCategories) attributes->atXPath(Str("Genre/Categories"), false, '/') = Cell(categories);
  // The edition the caller's table was loaded at: a synchronised genre checks it against the latest.
  if (edition.isA() == NumericCell) attributes->at(Str("Edition"), 1) = edition;
  persistence = attributes;
  return Status();
}

Status EndPoint::validateAttributes(Ptr<Table>& persistence) const {
  if (persistence.isNull()) return Status();
  try {
    Ptr<Table> categories;
    return persistence->atXPath(Str("Genre/Categories[1]"), false, '/').get(categories);
  } catch (Except const&) {
    return Status();
  }
}

bool EndPoint::numbersEditions(Ptr<Table> const& persistence, Str const& type) const {
  Ptr<Table> genre;
  if (persistence.isNull() || !persistence->get(Str("Genre"), 1).get(genre).ok() || genre.isNull()) return false;
  return flag(genre->at(Str("Audit"), 1)) && type.comparePrefix(Object, true, 1) == 0;
}

Status EndPoint::processAudit(Str const& location, Ptr<Table> const& persistence, Str const& type, int& edition) const {
  Ptr<Table> genre;
  if (persistence.isNull() || !persistence->get(Str("Genre"), 1).get(genre).ok() || genre.isNull())
    fail("Genre details not found", __LINE__);
  bool const numbered = numbersEditions(persistence, type);
  Cell const nameCell = persistence->get(Str("Name"), 1);
  if (nameCell.isA() == EmptyCell) fail("No name specified for file save operation", __LINE__);
  Str name("[Not Named]");
  nameCell.get(name, 0).ignore();

  if (!numbered) return Status();

  // Editions are numbered from 1: a stray file numbered below that does not stop the numbering.
  if (!getLatestEdition(location, name, m_writeProtocol, edition).ok() || edition < 0) edition = 0;
  // The last number an edition can have: a further save would overwrite or misnumber the editions.
  if (edition == std::numeric_limits<int>::max())
    return Status::makeError(Str("No edition number follows edition ") + Str::asString(edition));
  bool synchronised = flag(genre->at(Str("Synchronised"), 1));
  if (synchronised && edition >= 1) {
    // A synchronised genre saves only over the latest edition: the table must carry that number.
    int given = 0;
    if (!persistence->get(Str("Edition"), 1).get(given).ok())
      fail("Unable to establish valid edition number", __LINE__);
    if (given != edition) {
      Status mismatch;
      mismatch.set(Str("Attempting to save edition ") + Str::asString(given) + " over " + Str::asString(edition),
                   Status::error, -1);
      fail(mismatch, __LINE__);
    }
  }
  edition += 1;

  Timestamp now;
  now.now().ignore();
  Cell const stamp(now.getTimestamp(Str("dd:mm:yyyy hh:mm:ss")));
  Cell const user(Environment::getUserName());
  persistence->at(Str("Edition"), 1) = Cell(static_cast<double>(edition));
  persistence->at(Str("Last Saved"), 1) = stamp;
  persistence->at(Str("Updater"), 1) = user;
  if (persistence->get(Str("Created"), 1).empty()) {
    persistence->at(Str("Created"), 1) = stamp;
    persistence->at(Str("Creator"), 1) = user;
  }
  return Status();
}

}  // namespace VX
