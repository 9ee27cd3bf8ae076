/*
 * Reads the "Stream" arena definitions, builds a Stream from a specification, checks an arena name
 * against the definitions a specification carries, tracks which arenas one call has visited, and
 * loads with fallbacks. loadWithFallback repeats one step: record the current arena, build the
 * stream, fetch the attribute set and load. A failed load moves the specification to its fallback
 * arena. The walk ends when there is no fallback, when the fallback names the current arena, or
 * when the fallback was visited already.
 */
#include "dataservices/propertyservice/ServiceStreams.h"

#include <cctype>

#include "dataservices/propertyservice/DataServices.h"
#include "dataservices/propertyservice/Properties.h"
#include "dataservices/propertyservice/ServiceCells.h"
#include "stream/EndPoint.h"
#include "table/Except.h"
#include "table/Table.h"

namespace VX {

Status arenaDefinitions(Ptr<Table>& definitions) {
  return Properties::getDefaults(definitions, Str("Stream"), Str(), false);
}

Stream streamFor(StreamSpecification const& specification) {
  return Stream(specification.arena(), specification.arenaLocation(), specification.protocolName(),
                specification.endPointName(), specification.endPointRevision(), specification.protocolRevision());
}

namespace service {

Status definedArena(StreamSpecification const& specification, Str const& name) {
  Ptr<Table> const& definitions = specification.defaults();
  if (!definitions.isNull()) {
    Table const& rows = *definitions;
    // Row 0 holds the keys, so the names start at row 1. The match is on exact text, unlike
    // ArenaVisits, which ignores case.
    for (std::size_t j = 1; j < rows.items(); ++j)
      if (rows.at(Str("Arena"), j).text() == name) return Status();
  }
  return Status::makeError(Str("Arena '") + name + "' not found");
}

bool ArenaVisits::visit(Str const& arena) {
  std::string key = arena.str();
  // Upper-casing makes "Main" and "MAIN" one visit. The set's insert reports false for a name it
  // already holds.
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return m_seen.insert(key).second;
}

}  // namespace service

Status loadWithFallback(StreamSpecification specification, Ptr<Table>& table) {
  Status none;
  if (specification.arena().empty()) {
    none << "No Arena specified in request and no Selected Arena available";
    return none;
  }
  service::ArenaVisits visits;
  Status attributeStatus;
  Status loadStatus;
  while (true) {
    // Records the arena the walk starts from, so a fallback that leads back to it ends the walk.
    visits.visit(specification.arena());
    loadStatus = Status();
    try {
      Stream stream = streamFor(specification);
      Ptr<Table> attributes;
      attributeStatus = specification.getAttributeSet(attributes);
      if (attributeStatus.ok()) loadStatus = stream.load(attributes, table);
    } catch (Except const& e) {
      loadStatus = e.report;
    }
    // Only a failed load moves on to a fallback. Without an attribute set no arena could load, so
    // that failure ends the walk at once.
    if (loadStatus.ok() || !attributeStatus.ok()) break;
    Str next = specification.fallbackArena();
    // Each arena once: a chain that comes back to an arena it tried ends there.
    if (next.empty() || next.compare(specification.arena(), true) == 0 || !visits.visit(next)) break;
    specification.setArena(next, specification.type() == EndPoint::CSV)
        .ignore();  // an undefined fallback keeps the previous arena's settings under the new name
  }
  // A failed attribute set is returned even though loadStatus is still the default status.
  return attributeStatus.ok() ? loadStatus : attributeStatus;
}

}  // namespace VX
