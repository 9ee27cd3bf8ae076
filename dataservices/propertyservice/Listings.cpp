// The listings of genres, categories and objects over an arena and its chain of fallback arenas.
#include <functional>

#include "dataservices/propertyservice/DataServices.h"
#include "dataservices/propertyservice/ServiceCells.h"
#include "dataservices/propertyservice/ServiceStreams.h"
#include "stream/EndPoint.h"
#include "table/Table.h"

namespace VX {

namespace {

using Lister = std::function<Status(Stream&, StreamSpecification&, Ptr<Table>&)>;

Str const NoArena("No Arena specified in request and no Selected Arena available");

// The stream specification of a listing: the definitions, the attribute set, the moniker. status: the moniker's.
StreamSpecification listingSpecification(Ptr<Table>& attributeSet, Str const& moniker, Status& status) {
  Ptr<Table> definitions;
  arenaDefinitions(definitions).ignore();  // missing definitions show when the arena is resolved
  StreamSpecification specification(Str(), definitions, attributeSet);
  status = specification.processShortFormSpecification(moniker);
  return specification;
}

// The arena given to a listing overrides the moniker's; with mustExist an undefined one is a failure.
void applyArena(StreamSpecification& specification, Str const& arena, bool mustExist, Status& status) {
  if (arena.empty()) return;
  Status resolved = specification.setArena(arena, true);
  if (mustExist && status.ok() && !resolved.ok()) status = resolved;
}

// Lists the arena and, while followFallbacks, each fallback arena not seen before, appending each listing under
// the keys of the first. result keeps what was listed when a later arena fails. A protocol the moniker named
// serves every arena on the first arena's kind of end point; an arena on another kind keeps its own row's
// protocol, the only kind of protocol its end point can read.
Status walk(StreamSpecification& specification, Ptr<Table>& result, bool followFallbacks, Lister const& list) {
  bool const overridden = specification.overridden();
  Str const endPoint = specification.endPointName();
  Str const protocol = specification.protocolName();
  int const protocolRevision = specification.protocolRevision();
  Status status;
  service::ArenaVisits visits;
  Str next;
  do {
    visits.visit(specification.arena());
    Stream stream = streamFor(specification);
    Ptr<Table> found;
    status = list(stream, specification, found);
    if (!status.ok()) break;
    next = specification.fallbackArena();
    if (!next.empty() && !visits.visit(next)) next = Str();
    if (!next.empty()) {
      specification.setArena(next, specification.type() == EndPoint::CSV)
          .ignore();  // an undefined fallback keeps the previous arena's settings under the new name
      if (overridden && specification.endPointName().compare(endPoint, false) == 0)
        specification.protocol(protocol, protocolRevision);
      else if (overridden)
        specification.setArena(next, true).ignore();
    }
    if (result.isNull() || result->items() == 0) {
      result = found;
    } else if (!found.isNull()) {
      Ptr<Table> merged;
      status = result->append(Ptr<Table const>(found), merged, false, true);
      result = merged;
    }
  } while (followFallbacks && status.ok() && !next.empty());
  return status;
}

}  // namespace

namespace service {

Status listObjects(Ptr<Table> attributeSet, Str const& moniker, Str const& arena, Str const& genre,
                   Str const& categories, Str const& type, Ptr<Table>& result, bool followFallbacks, Str const& name,
                   bool arenaMustExist) {
  Status status;
  StreamSpecification specification = listingSpecification(attributeSet, moniker, status);
  if (status.ok()) {
    applyArena(specification, arena, arenaMustExist, status);
    if (!genre.empty()) specification.genre(genre);
    if (!categories.empty()) {
      specification.categories(categories).ignore();
    }
    if (!name.empty()) specification.name(name);
  }
  if (!status.ok()) return status;
  return walk(specification, result, followFallbacks,
              [&type](Stream& stream, StreamSpecification& specification, Ptr<Table>& found) {
                Ptr<Table> attributes;
                Status made = specification.getAttributeSet(attributes);
                if (!made.ok()) return made;
                return stream.listObjects(specification.genre(), specification.categories(),
                                          specification.categoryPaths(), Ptr<Table const>(attributes), found, type);
              });
}

}  // namespace service

Status tableGenres(Ptr<Table> attributeSet, Str const& moniker, Str const& arena, Ptr<Table>& result,
                   bool followFallbacks) {
  Status status;
  StreamSpecification specification = listingSpecification(attributeSet, moniker, status);
  applyArena(specification, arena, true, status);
  if (status.ok() && !specification.arena().empty())
    status = walk(specification, result, followFallbacks,
                  [](Stream& stream, StreamSpecification&, Ptr<Table>& found) { return stream.listGenres(found); });
  else if (status.ok())
    status << NoArena;
  return status;
}

Status tableCategories(Ptr<Table> attributeSet, Str const& moniker, Str const& arena, Str const& genre,
                       Str const& categories, Ptr<Table>& result, bool followFallbacks, Str const& type) {
  Status status;
  StreamSpecification specification = listingSpecification(attributeSet, moniker, status);
  if (status.ok()) {
    applyArena(specification, arena, true, status);
    if (!genre.empty()) specification.genre(genre);
    if (!categories.empty()) {
      specification.categories(categories).ignore();
    }
  }
  if (result.isNull()) result = makePtr<Table>(Str("Categories"));
  if (status.ok() && !specification.arena().empty())
    status = walk(specification, result, followFallbacks,
                  [&type](Stream& stream, StreamSpecification& specification, Ptr<Table>& found) {
                    return stream.listCategories(specification.genre(), specification.categories(),
                                                 specification.categoryPaths(), found, type);
                  });
  else if (status.ok())
    status << NoArena;
  return status;
}

Status tableObjects(Ptr<Table> attributeSet, Str const& moniker, Str const& arena, Str const& genre,
                    Str const& categories, Str const& type, Ptr<Table>& result, bool followFallbacks, Str const& name) {
  return service::listObjects(attributeSet, moniker, arena, genre, categories, type, result, followFallbacks, name,
                              true);
}

}  // namespace VX
