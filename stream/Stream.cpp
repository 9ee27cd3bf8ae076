/*
 * Each Stream method checks the end point and takes the persistence table from item 1 of the
 * caller's "Persistence" entry. It derives the object type and forwards the request to the end
 * point. Saves and loads close the end point afterwards. A failed save puts back the table's
 * earlier attributes. An allocation failure in save or load becomes an error status, and other
 * exceptions pass through. setupPersistenceAttributes builds the tree that the other methods read.
 */
#include "stream/Stream.h"

#include <new>

#include "base/Report.h"
#include "environment/Logs.h"
#include "include/LibraryFactory.h"
#include "table/Cell.h"
#include "table/Except.h"
#include "table/Npos.h"
#include "table/Table.h"

namespace VX {

namespace {

// This throws an Except tagged "stream" with the caller's line. Attribute trees that lack a
// required table therefore throw instead of returning a status.
[[noreturn]] void fail(char const* text, int line) {
  throw Except(Report(Status::makeError(Str(text)), Str("stream"), line));
}

// The object type of a persistence table: its "Type" (the entry is made when absent), "Dravels" when empty.
Str objectType(Ptr<Table> const& persistence) {
  Cell cell = persistence->at(Str("Type"), 1);
  Str type;
  // A cell that holds no text leaves type empty, which falls to the default below.
  cell.get(type, 0).ignore();
  // For example, an empty "Type" gives "Dravels", and "Editions" stays "Editions".
  return type.empty() ? EndPoint::Object : type;
}

// The name the persistence table gives its table; when it gives none, the name of the other table.
Str nameIn(Ptr<Table> const& persistence, Ptr<Table> const& otherwise) {
  Str name;
  // Reading through a const reference uses the const get, so no "Name" entry is added here, unlike
  // objectType's at.
  if (!persistence.isNull()) static_cast<Table const&>(*persistence).get(Str("Name"), 1).get(name, 0).ignore();
  if (name.empty() && !otherwise.isNull()) name = otherwise->name();
  return name;
}

}  // namespace

Stream::Stream(Str const& arena, Str const& root, Str const& protocol, Str const& endPoint, int endPointRevision,
               int protocolRevision) {
  // The failure text is re-set as an error with code -1 before it is thrown.
  Status status = setEndPoint(arena, endPoint, root, protocol, endPointRevision, protocolRevision);
  if (!status.ok()) {
    Status failure;
    failure.set(status.text, Status::error, -1);
    throw Except(Report(failure, Str("stream"), __LINE__));
  }
}

Stream::Stream(Stream const& other) = default;
Stream& Stream::operator=(Stream const& other) = default;
Stream::~Stream() = default;

void Stream::reset() { LibraryFactory<EndPoint>::clear(Str()); }

Status Stream::check() {
  if (m_endPoint.isNull()) return Status::makeError("Missing endpoint");
  return m_endPoint->checkArena();
}

Status Stream::setEndPoint(Str const& arena, Str const& endPoint, Str const& root, Str const& protocol,
                           int endPointRevision, int protocolRevision) {
  Status result;
  try {
    m_endPoint = LibraryFactory<EndPoint>::create(endPoint, endPointRevision);
    // A factory that yields no end point counts as a failure to create it.
    if (m_endPoint.isNull()) VX_THROW(endPoint);
    // Neither status matters here: a stream may be made for an arena that does not exist yet, and the
    // first save's open(false) makes it.
    m_endPoint->setRoot(arena, root).ignore();
    m_endPoint->open(true).ignore();
  } catch (Except const& e) {
    // Appending the text makes result fail, so the check below returns before any protocol is set.
    result << "Unable to create EndPoint " << e.report.text;
  }
  if (!result.ok()) return result;
  try {
    // The protocol is set only once the end point exists. Its Except becomes an "Unable to set
    // Protocol" status.
    return m_endPoint->setWriteProtocol(protocol, protocolRevision);
  } catch (Except const& e) {
    Status failure;
    failure << "Unable to set Protocol " << e.report.text;
    return failure;
  }
}

Status Stream::setProtocol(Str const& protocol, int revision) {
  if (m_endPoint.isNull()) return Status::makeError("Missing endpoint");
  return m_endPoint->setWriteProtocol(protocol, revision);
}

Status Stream::save(Ptr<Table>& data, Ptr<Table> const& attributes) {
  if (data.isNull()) return Status::makeError("Missing Table to save");
  if (attributes.isNull()) return Status::makeError("No attributes specified");
  if (m_endPoint.isNull()) return Status::makeError("Missing endpoint");
  Status opened = m_endPoint->open(false);
  // Anything but a plain OK with the default code is returned as it is. An OK state carrying
  // another code still stops the save.
  if (opened.state != Status::OK || opened.code != Status().code) return opened;

  Ptr<Table> persistence;
  Table const& attributeTable = *attributes;
  // A missing or null persistence table throws instead of returning a status.
  if (!attributeTable.at(Str("Persistence"), 1).get(persistence).ok() || persistence.isNull())
    fail("Missing persistence attributes", __LINE__);
  Str type = objectType(persistence);
  // The protocol gives the table its persistence attributes as it writes; a save that does not succeed
  // leaves the table with the attributes it had, so that its next save goes where the last good one went.
  Ptr<Table> const before = data->getAttributes();
  Status result;
  try {
    result = m_endPoint->save(persistence, data, type);
  } catch (std::bad_alloc const&) {
    // What the save built has been given back on the way out; the stream serves on.
    result = outOfMemory(true, nameIn(persistence, data));
  } catch (...) {
    // Any other exception puts back the old attributes and closes the end point before it is
    // rethrown.
    data->setAttributes(before);
    m_endPoint->close().ignore();
    throw;
  }
  // This also covers the out-of-memory path, because outOfMemory always returns an error.
  if (!result.ok()) data->setAttributes(before);
  // Every path that does not throw closes the end point after the open above.
  m_endPoint->close().ignore();
  return result;
}

Status Stream::load(Ptr<Table>& attributes, Ptr<Table>& result) {
  // A missing end point is returned as a status, while missing persistence attributes below throw.
  if (m_endPoint.isNull()) {
    Status failure;
    failure << "Unable to access EndPoint";
    return failure;
  }
  Ptr<Table> persistence;
  if (attributes.isNull() || !attributes->at(Str("Persistence"), 1).get(persistence).ok() || persistence.isNull())
    fail("Missing persistence attributes", __LINE__);
  Str type = objectType(persistence);
  Status status;
  try {
    // Only allocation failure is caught here.
    status = m_endPoint->load(persistence, result, type);
  } catch (std::bad_alloc const&) {
    status = outOfMemory(false, nameIn(persistence, result));
  }
  if (!status.ok()) {
    // Visible in the log even when the caller goes on to the next arena.
    Status note;
    // The note is logged with state OK, so it reports the failure without being an error itself.
    note.set(status.text, Status::OK, -1);
    Logs::send(Str("VX"), Report(note, Str("stream"), __LINE__), 6).ignore();
  }
  m_endPoint->close().ignore();
  return status;
}

Status Stream::outOfMemory(bool saving, Str const& name) {
  // For example, saving a table named Prices gives "Out of memory saving table 'Prices'".
  return Status::makeError(Str(saving ? "Out of memory saving table '" : "Out of memory loading table '") + name + "'");
}

Status Stream::setupPersistenceAttributes(Ptr<Table> const& categories, Ptr<Table>& attributes, Str const& className,
                                          Str const& genre, Str const& name, Str const& type, int revision, int edition,
                                          bool audit) {
  if (categories.isNull()) return Status::makeError("Categories not specified");
  // A null attributes gets a new "Attributes" table. An existing one has its "Persistence" entry
  // replaced by the new tree.
  if (attributes.isNull()) attributes = makePtr<Table>(Str("Attributes"));
  Ptr<Table> persistence = makePtr<Table>(Str("Persistence"));
  Ptr<Table> genreTable = makePtr<Table>(Str("Genre"));

  attributes->at(Str("Persistence"), 1) = Cell(persistence);
  persistence->at(Str("Name"), 1) = Cell::ofText(name);
  Str objectType = type;
  // Any edition other than -1 overrides type. For example, type "Dravels" with edition 3 stores
  // Edition 3.0 and Type "Editions".
  if (edition != -1) {
    persistence->at(Str("Edition"), 1) = Cell(static_cast<double>(edition));
    objectType = EndPoint::Edition;
  }
  persistence->at(Str("Type"), 1) = Cell(objectType);
  persistence->at(Str("Genre"), 1) = Cell(genreTable);
  genreTable->at(Str("Class"), 1) = Cell(className);
  genreTable->at(Str("Genre"), 1) = Cell::ofText(genre);
  if (audit) genreTable->at(Str("Audit"), 1) = Cell(1.0);
  if (revision != -1) genreTable->at(Str("Revision"), 1) = Cell(static_cast<double>(revision));
  // The caller's categories table is stored as it is, so later changes to it show in the tree.
  genreTable->at(Str("Categories"), 1) = Cell(categories);
  return Status();
}

Status Stream::listGenres(Ptr<Table>& result) {
  if (m_endPoint.isNull()) return Status::makeError("Missing endpoint");
  // The end point is opened for checking, as the constructor does, and the status is ignored;
  // getGenres reports any problem.
  m_endPoint->open(true).ignore();
  return m_endPoint->getGenres(result);
}

Status Stream::listCategories(Str const& genre, std::vector<Str> const& categories,
                              std::vector<Str> const& categoryPaths, Ptr<Table>& result, Str const& type) const {
  if (m_endPoint.isNull()) return Status::makeError("Missing endpoint");
  return m_endPoint->getCategories(genre, categories, categoryPaths, result, type);
}

Status Stream::listObjects(Str const& genre, std::vector<Str> const&, std::vector<Str> const&,
                           Ptr<Table const> const& attributes, Ptr<Table>& result, Str type) const {
  Ptr<Table> persistence;
  // Missing persistence attributes return an error here, while a missing genre table below throws.
  if (attributes.isNull() || !attributes->at(Str("Persistence"), 1).get(persistence).ok() || persistence.isNull())
    return Status::makeError("Persistence attributes not found");
  // A type given by the caller takes precedence over the one in the persistence table.
  if (type.empty()) type = objectType(persistence);
  Ptr<Table> genreTable;
  if (!persistence->at(Str("Genre"), 1).get(genreTable).ok() || genreTable.isNull())
    fail("Genre details not found", __LINE__);
  // The genre table is shared: this changes the caller's attribute tree.
  if (!genre.empty()) genreTable->at(Str("Genre"), 1) = Cell::ofText(genre);
  if (m_endPoint.isNull()) return Status::makeError("Missing endpoint");
  // Edition types are listed by the persistence table's name through getEditions. Every other type
  // goes to getObjects.
  if (type.comparePrefix(EndPoint::Edition, false, 1) == 0) {
    Str name;
    persistence->get(Str("Name"), 1).get(name, 0).ignore();
    return m_endPoint->getEditions(genreTable, name, result);
  }
  return m_endPoint->getObjects(genreTable, type, result, Str());
}

Status Stream::canValidate(Ptr<Table>& attributes, Ptr<Table>& categories, Str& dictionaryArena, Str& genreClass,
                           Str& schemaName, int& schemaEdition) {
  if (m_endPoint.isNull()) return Status::makeError("Missing endpoint");
  return m_endPoint->canValidate(attributes, categories, dictionaryArena, genreClass, schemaName, schemaEdition);
}

Status Stream::arenaProperties(Ptr<Table>& result) {
  // The error stays when there is no end point. Even then, a null result receives an empty "Arena
  // Properties" table.
  Status status = Status::makeError("Unable to establish EndPoint Characteristics");
  if (result.isNull()) result = makePtr<Table>(Str("Arena Properties"));
  if (!m_endPoint.isNull()) status = m_endPoint->getAttributes(result);
  return status;
}

Status Stream::listArenaUsers(Str const& genre, Str const& category, Str const& role, Ptr<Table>& result) {
  if (m_endPoint.isNull()) return Status::makeError("Unable to establish EndPoint Characteristics");
  return m_endPoint->getUsers(genre, category, role, result);
}

Status Stream::setUserRole(Str const& user, Str const& genre, Str const& category, Ptr<Table> const& roles) {
  Status result = Status::makeError("Unable to establish EndPoint Characteristics");
  if (m_endPoint.isNull() || roles.isNull()) return result;
  Table const& rows = *roles;
  bool failed = false;
  // Rows are read from item 1 while i stays below items(npos), so item 0 is never applied.
  for (std::size_t i = 1; i < rows.items(npos); ++i) {
    Str role, action, priorRole;
    rows.at(Str("Role"), i).get(role, 0).ignore();
    rows.at(Str("Action"), i).get(action, 0).ignore();
    rows.at(Str("Prior Role"), i).get(priorRole, 0).ignore();
    Status status = m_endPoint->setUserRole(user, genre, category, role, action, priorRole);
    // Every row is applied; the first failure is the one reported.
    if (!failed) {
      // If no row is applied, result keeps the default error. If row 2 fails and row 3 succeeds,
      // row 2's status is returned.
      result = status;
      failed = !status.ok();
    }
  }
  return result;
}

}  // namespace VX
