// The schema and the dictionary types that a save validates against, and the schema a moniker names.
#include "base/Report.h"
#include "dataservices/propertyservice/DataServices.h"
#include "dataservices/propertyservice/Properties.h"
#include "dataservices/propertyservice/ServiceCells.h"
#include "dataservices/propertyservice/ServiceStreams.h"
#include "stream/EndPoint.h"
#include "table/Except.h"
#include "table/Table.h"
#include "table/TableCopy.h"

namespace VX {

namespace {

// The process's dictionary types: filled by the first call that loads a types table, then kept. It holds copies
// of its own, never a table a protocol plug-in made.
Ptr<Table>& dictionaryTypesCache() {
  static Ptr<Table> cache;
  return cache;
}

}  // namespace

Status getDictionaryTypes(StreamSpecification specification, Ptr<Table>& types) {
  Ptr<Table>& cache = dictionaryTypesCache();
  if (!cache.isNull()) {
    types = cache;
    return Status();
  }
  specification.genre(Str("Types"));
  Stream stream = streamFor(specification);
  Ptr<Table> list;
  Status status = service::listObjects(Ptr<Table>(), Str(), specification.arena(), Str("Types"), Str(), Str(), list,
                                       true, Str(), false);
  if (!status.ok()) {
    types = cache;
    return status;
  }
  if (!list.isNull()) {
    // The names are the listing's first index, whatever an end point calls it.
    Table const& names = *list;
    for (std::size_t k = 1; k < names.items(); ++k) {
      specification.name(names.at(size_t(0), k).text());
      Ptr<Table> attributes;
      Ptr<Table> loaded;
      if (!specification.getAttributeSet(attributes).ok() || !stream.load(attributes, loaded).ok() || loaded.isNull())
        continue;
      Ptr<Table> copy = VX::deepCopy(*loaded);
      if (cache.isNull()) {
        cache = copy;
        continue;
      }
      Ptr<Table> merged;
      cache->append(Ptr<Table const>(copy), merged, true, false)
          .ignore();  // a failed append leaves no table, and the cache starts again empty
      cache = merged;
    }
  }
  types = cache;
  return Status();
}

namespace service {

Status genreSchema(StreamSpecification const& specification, Stream& stream, Ptr<Table>& attributes, GenreSchema& out) {
  out = GenreSchema();
  out.dictionary = Properties::dictionaryArena();
  out.name = specification.genre();
  return stream.canValidate(attributes, out.categories, out.dictionary, out.genreClass, out.name, out.edition);
}

Status loadGenreSchema(Ptr<Table> attributeSet, GenreSchema const& genre, Ptr<Table>& types, Ptr<Table>& schema) {
  return loadValidationData(attributeSet, genre.edition, genre.dictionary, Str("Dictionary"), genre.genreClass,
                            genre.name, types, schema);
}

}  // namespace service

Status validationDataForMoniker(Str const& moniker, Ptr<Table>& validationData) {
  Ptr<Table> definitions;
  Status status = arenaDefinitions(definitions);
  if (!status.ok()) return status;
  // Read over the selected arena, as a load reads a moniker: one without an arena names that one.
  Ptr<Table> noAttributes;
  StreamSpecification specification(Str(), definitions, noAttributes);
  Status parsed = specification.processShortFormSpecification(moniker);
  if (!parsed.ok()) throw Except(Report(parsed, __FILE__, __LINE__));
  Ptr<Table> attributes;
  specification.getAttributeSet(attributes).ignore();  // always OK
  Stream stream = streamFor(specification);
  service::GenreSchema genre;
  if (service::genreSchema(specification, stream, attributes, genre).ok() && genre.edition != -1) {
    Ptr<Table> types;
    return service::loadGenreSchema(attributes, genre, types, validationData);
  }
  if (specification.genreRevision() == 0) return Status::makeWarning("No validation on Genre Revision 0");
  return status << " Unable to extract Dictionary for object in " << moniker;
}

Status loadValidationData(Ptr<Table> attributeSet, int edition, Str const& arena, Str const& genre,
                          Str const& categories, Str const& name, Ptr<Table>& types, Ptr<Table>& schema) {
  Ptr<Table> definitions;
  Status read = arenaDefinitions(definitions);
  StreamSpecification specification(name, definitions, attributeSet);
  // An undefined arena (the default dictionary arena "Dictionary" as a rule) keeps the selected arena's settings.
  specification.setArena(arena, specification.type() == EndPoint::CSV).ignore();
  specification.genre(genre);
  // The schema itself, whatever the attribute set names.
  specification.name(name);
  specification.type(EndPoint::Object);
  specification.edition(-1);
  if (!read.ok()) return Status();

  Status status = getDictionaryTypes(specification, types);
  if (!status.ok()) return status;
  specification.categories(categories).ignore();
  if (edition != 0) specification.edition(edition);
  Ptr<Table> attributes;
  status = specification.getAttributeSet(attributes);
  if (!status.ok()) return status;
  schema = Ptr<Table>();
  return loadWithFallback(specification, schema);
}

}  // namespace VX
