// The arenas of the property files: their list, properties, access check, users and roles.
#include "dataservices/propertyservice/DataServices.h"
#include "dataservices/propertyservice/ServiceCells.h"
#include "dataservices/propertyservice/ServiceStreams.h"
#include "stream/EndPoint.h"
#include "table/Table.h"
#include "table/TableCopy.h"

namespace VX {

namespace {

// A one-index criterion table: key with value at item 1.
Ptr<Table> criterion(char const* name, char const* key, Str const& value) {
  Ptr<Table> table = makePtr<Table>(Str(name));
  // Item 0 holds the keys, so item 1 is the first and only data row the filter or select matches
  // against.
  table->at(Str(key), 1) = Cell(value);
  return table;
}

// The stream specification of an arena service: the arena as its name, an empty attribute set, the genre given.
StreamSpecification arenaSpecification(Str const& arena, Str const& genre, Status& status) {
  // status receives the definitions' result, but the specification is built even when that read
  // failed. Callers must check status before using it.
  Ptr<Table> definitions;
  status = arenaDefinitions(definitions);
  Ptr<Table> attributes = makePtr<Table>();
  StreamSpecification specification(arena, definitions, attributes);
  specification.genre(genre);
  return specification;
}

// A given arena must be defined: a change must never land in another arena.
void requireArena(StreamSpecification& specification, Str const& arena, Status& status) {
  // An empty arena is refused rather than resolved, so no change falls back to the selected arena.
  if (arena.empty()) {
    status << "Arena not specified";
    return;
  }
  Status resolved = specification.setArena(arena, true);
  // A failure already in status, such as the definitions read, is kept over the resolution
  // failure.
  if (status.ok() && !resolved.ok()) status = resolved;
}

}  // namespace

Status tableArenas(Str const& arena, Str const& selection, Ptr<Table>& result, bool withFallbacks,
                   bool withProperties) {
  Ptr<Table> definitions;
  Status status = arenaDefinitions(definitions);
  Ptr<Table> working = definitions;
  // Both filters start from the full definitions. When a name is also given, the second filter
  // replaces the selection result, so the name wins.
  if (status.ok() && !selection.empty())
    status = definitions->filter(Ptr<Table const>(criterion("SelectedArenas", "Selection", selection)), working, true,
                                 false);
  if (status.ok() && !arena.empty())
    status = definitions->filter(Ptr<Table const>(criterion("RequestedArenas", "Arena", arena)), working, true, false);
  if (status.ok()) {
    Ptr<Table> arenasOnly;
    // Keeps only the "Arena" column of the matched rows.
    status =
        working->select(Ptr<Table const>(criterion("Arenas", "Arena", Str("Arena"))), arenasOnly, true, false, false);
    working = arenasOnly;
  }
  // The fallback chain is followed only when at most one arena remains (items ≤ 2: header plus one
  // row).
  if (status.ok() && withFallbacks && !working.isNull() && working->items() <= 2) {
    service::ArenaVisits visits;
    Str name = working->get(Str("Arena"), 1).text();
    visits.visit(name);
    while (!name.empty() && status.ok()) {
      Ptr<Table> rows;
      // Each fallback is looked up in the full definitions, not in the filtered table.
      status = definitions->filter(Ptr<Table const>(criterion("FallbackArenas", "Arena", name)), rows, true, false);
      name = rows.isNull() ? Str() : rows->get(Str("Fallback Arena"), 1).text();
      // Each arena once: a chain that comes back to an arena already listed ends there.
      if (name.empty() || !visits.visit(name)) break;
      // npos appends the fallback as a new item after those already listed.
      working->at(Str("Arena"), npos) = Cell(name);
    }
  }
  // status is overwritten by each arena's properties call. A failing arena stores its message
  // instead of a table, and the loop goes on. The call then returns the last arena's status.
  if (withProperties && !working.isNull() && working->items() > 1) {
    std::size_t const count = working->items();
    for (std::size_t k = 1; k < count; ++k) {
      Ptr<Table> properties;
      status = arenaProperties(working->get(Str("Arena"), k).text(), properties);
      if (status.ok() && !properties.isNull())
        working->at(Str("Properties"), k) = Cell(VX::deepCopy(*properties));
      else
        working->at(Str("Properties"), k) = Cell(status.message(false));
    }
  }
  // On failure result keeps whatever it held on entry.
  if (status.ok()) result = working;
  return status;
}

Status arenaProperties(Str const& arena, Ptr<Table>& result) {
  Status status;
  StreamSpecification specification = arenaSpecification(arena, Str("Placeholder"), status);
  // The result table is made before any check, so the caller gets an empty "<arena> Properties"
  // table even when the call fails.
  result = makePtr<Table>(arena + " Properties");
  // With an empty arena, resolution is skipped and the specification stays as constructed.
  if (!arena.empty()) {
    Status resolved = specification.setArena(arena, true);
    if (status.ok() && !resolved.ok()) status = resolved;
  }
  if (!status.ok()) return status;
  Stream stream = streamFor(specification);
  return stream.arenaProperties(result);
}

Status arenaCheck(Str const& arena, Ptr<Table>& arenaTable) {
  Status status;
  StreamSpecification specification = arenaSpecification(arena, Str("Placeholder"), status);
  if (!arena.empty()) {
    // The arena's protocol is taken only when the specification's type is CSV. The definitions'
    // status is replaced by this result.
    status = specification.setArena(arena, specification.type() == EndPoint::CSV);
  } else if (arenaTable.isNull()) {
    return Status() << "Arena not specified";
  } else {
    // The caller's definition is checked as the selected arena.
    arenaTable->at(Str("Selection"), 1) = Cell(Str("Selected"));
    Ptr<Table> attributes = makePtr<Table>();
    // The caller's table serves as the arena definitions, under the name "TestAccess".
    specification = StreamSpecification(Str("TestAccess"), arenaTable, attributes);
    specification.genre(Str("Placeholder"));
  }
  if (!status.ok()) return status;
  Stream stream = streamFor(specification);
  return stream.check();
}

Status arenaUsers(Str const& arena, Str const& role, Str const& genre, Str const& category, Ptr<Table>& result) {
  Status status;
  StreamSpecification specification = arenaSpecification(arena, genre, status);
  requireArena(specification, arena, status);
  if (!status.ok()) return status;
  Stream stream = streamFor(specification);
  // The end point reads its texts by position as category, role and genre.
  return stream.listArenaUsers(category, role, genre, result);
}

Status setUserRole(Str const& arena, Str const& genre, Str const& category, Str const& user, Ptr<Table> const& roles) {
  Status status;
  StreamSpecification specification = arenaSpecification(arena, genre, status);
  requireArena(specification, arena, status);
  if (!status.ok()) return status;
  Stream stream = streamFor(specification);
  // The user goes first, and genre comes before category here, unlike the listing call above.
  return stream.setUserRole(user, genre, category, roles);
}

}  // namespace VX
