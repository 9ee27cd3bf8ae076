// Loading and saving through a stream specification: the arena and its fallbacks, and on save the genre's checks.
#include "base/Report.h"
#include "dataservices/propertyservice/DataServices.h"
#include "dataservices/propertyservice/ServiceCells.h"
#include "dataservices/propertyservice/ServiceStreams.h"
#include "dataservices/schemacatalog/SchemaCatalog.h"
#include "stream/EndPoint.h"
#include "table/Except.h"
#include "table/Table.h"

namespace VX {

namespace {

// The table's own "Persistence/Genre/Revision" attribute, read without adding anything; -1 when absent.
int ownGenreRevision(Table const& table) {
  Ptr<Table> attributes = table.getAttributes();
  if (attributes.isNull()) return -1;
  Ptr<Table> persistence = service::tableAt(*attributes, Str("Persistence"));
  if (persistence.isNull()) return -1;
  Table const& reading = *persistence;
  int revision = -1;
  if (!service::readInteger(reading.atXPath(Str("Genre/Revision"), Cell(), '/'), revision).ok()) return -1;
  return revision;
}

// "Validation failed - errors reported", then per index of the error set " : " and each value after a blank.
Status validationFailure(Table const& errors) {
  Status failed;
  failed << "Validation failed - errors reported";
  for (std::size_t i = 0; i < errors.indices(); ++i) {
    failed << " : ";
    for (std::size_t k = 1; k < errors.items(); ++k) failed << " " << errors.at(i, k).text();
  }
  return failed;
}

// Step 6 of a save: the genre's categories against the table, then its schema. OK also when validation cannot
// run; refused only for a category mismatch or a failed validation.
Status validateForSave(StreamSpecification& specification, Stream& stream, Ptr<Table> const& attributeSet,
                       Ptr<Table>& attributes, Ptr<Table> const& table) {
  try {
    service::GenreSchema genre;
    Status can = service::genreSchema(specification, stream, attributes, genre);
    Ptr<Table>& categories = genre.categories;
    Ptr<Table> paths = categories;
    specification.setCategoryPath(paths)
        .ignore();  // a genre whose levels differ from the moniker's is caught by checkCategories
    if (!categories.isNull() && categories->items() > 1) {
      Status checked = specification.checkCategories(categories, table);
      if (!checked.ok()) return checked;
    }
    if (!can.ok()) return Status();  // no validation data: saved unvalidated

    Ptr<Table> types, schema;
    Status loaded = service::loadGenreSchema(attributeSet, genre, types, schema);
    if (!loaded.ok()) return Status();
    Ptr<Table> errors;
    Status validated =
        ::Validate(Ptr<Table const>(table), Ptr<Table const>(schema), Ptr<Table const>(types), errors, false);
    if (validated.ok() && !errors.isNull() && errors->items() > 1) return validationFailure(*errors);
    return validated;
  } catch (Except const&) {
    return Status();  // validation could not run: saved unvalidated
  }
}

}  // namespace

Status tableLoad(Ptr<Table> attributeSet, Str const& moniker, Str const& name, Ptr<Table>& table) {
  Ptr<Table> definitions;
  Status status = arenaDefinitions(definitions);
  if (!status.ok()) return status;
  StreamSpecification specification(name, definitions, attributeSet);
  status = specification.processShortFormSpecification(moniker);
  if (!status.ok()) return status;
  return loadWithFallback(specification, table);
}

Status tableSave(Ptr<Table> attributeSet, Str const& moniker, Str const& name, Ptr<Table>& table) {
  Ptr<Table> definitions;
  arenaDefinitions(definitions).ignore();  // missing definitions show in the arena resolution below
  StreamSpecification specification(name, definitions, attributeSet);
  Status status = specification.processShortFormSpecification(moniker);
  if (!status.ok()) return status;
  try {
    Stream stream = streamFor(specification);
    if (table.isNull()) return stream.save(table, Ptr<Table>());  // "Missing Table to save"
    int revision = ownGenreRevision(*table);
    if (revision != -1) specification.genreRevision(revision);

    Ptr<Table> attributes;
    status = specification.getAttributeSet(attributes);
    if (!status.ok()) return status;
    if (specification.type() == EndPoint::Object) {
      status = validateForSave(specification, stream, attributeSet, attributes, table);
      if (!status.ok()) return status;
    }
    // Written again: the genre's category paths are now in the stream specification.
    attributes = Ptr<Table>();
    specification.getAttributeSet(attributes).ignore();  // always OK
    return stream.save(table, attributes);
  } catch (Except const& e) {
    return e.report;
  }
}

}  // namespace VX
