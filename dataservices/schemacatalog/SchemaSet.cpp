/*
 * Builds a map from index key to SchemaItem out of a schema table, resolving each row's Type
 * against the dictionary. It then validates a data table index by index, checking each item cell
 * and its numeric bounds, and finally lists mandatory keys that are missing. Every failure goes
 * through ValidationRun::list, which counts failures and stops the run at MaxFailures. The public
 * validateTable starts a run, and the private overload lets SchemaItem::checkNested continue the
 * same run into nested tables.
 */
#include "dataservices/schemacatalog/SchemaSet.h"

#include <string>
#include <unordered_set>
#include <utility>

#include "dataservices/schemacatalog/ContextValidation.h"
#include "dataservices/schemacatalog/SchemaColumns.h"
#include "dataservices/schemacatalog/ValidationRun.h"
#include "table/Table.h"

namespace VX {

SchemaSet::SchemaSet(Ptr<Table const> const& schema, DictionaryTypes const& types) : dictionary(types) {
  // A null schema gives an empty set, so every data index is unknown to it.
  if (schema.isNull()) return;
  Table const& rows = *schema;
  SchemaColumns const columns(rows, {"Index", "Mandatory", "Upper Bound", "Lower Bound", "Type", "Enumeration"});
  // Item 0 holds the column keys. Column numbers follow the order of the keys given to
  // SchemaColumns: 0 is Index and 5 is Enumeration.
  for (std::size_t k = 1; k < rows.items(); ++k) {
    Str index = columns.text(0, k);
    if (items.count(index)) continue;  // the first row of an index describes it
    Str type = columns.text(4, k);
    Ptr<Table> enumeration = columns.table(5, k);
    Str underlying = type;
    bool matchPrefix = false;
    Status found;
    // found is not read. underlying and enumeration start as the row's own values, and those stand
    // whenever lookup leaves them unchanged.
    types.lookup(found, type, enumeration, underlying, matchPrefix);
    items.emplace(index, SchemaItem(index, type, underlying, columns.text(2, k), columns.text(3, k),
                                    columns.boolean(1, k), enumeration, matchPrefix));
  }
}

SchemaSet::~SchemaSet() = default;

SchemaItem const* SchemaSet::item(Str const& key) const {
  auto it = items.find(key);
  return it == items.end() ? nullptr : &it->second;
}

Status& SchemaSet::findItem(Status& result, Str const& key, Ptr<Table>& table) const {
  SchemaItem const* found = item(key);
  if (!found) {
    result << "Unable to find " << key << " in schema" << Status::error;
    return result;
  }
  table = found->enumeration;
  result.clear();
  return result;
}

static_assert(ValidationRun::MaxFailures == 1048576, "Stopped names the bound");

// Once stopped, nothing more is listed. At the limit one Stopped row is written in place of the
// failure, so a run writes at most MaxFailures + 1 rows. false means nothing was listed.
bool ValidationRun::list(Ptr<Table>& errors, Str const& xpath, Str const& failure, Str const& key) {
  if (stopped) return false;
  if (failures == MaxFailures) {
    stopped = true;
    ContextValidation::errorMessage(errors, xpath, Str(Stopped), key, true, Str()).ignore();
    return false;
  }
  ++failures;
  ContextValidation::errorMessage(errors, xpath, failure, key, true, Str()).ignore();
  return true;
}

Status& SchemaSet::validateTable(Status& result, Ptr<Table const> const& base, Ptr<Table const> const& data,
                                 Str const& path, Ptr<Table>& errors, bool permissive, bool shallow) const {
  ValidationRun run;
  validateTable(run, result, base, data, path, errors, permissive, shallow);
  if (run.stopped) result = Status::makeError(Str(ValidationRun::Stopped));
  return result;
}

Status& SchemaSet::validateTable(ValidationRun& run, Status& result, Ptr<Table const> const& base,
                                 Ptr<Table const> const& data, Str const& path, Ptr<Table>& errors, bool permissive,
                                 bool shallow) const {
  result.clear();
  // Every key met, known or not, is recorded for the mandatory pass.
  std::unordered_set<std::string> present;
  if (!data.isNull()) {
    Table const& table = *data;
    // Entering data into run.tables lets checkNested detect a nested table that leads back to this
    // one.
    TableWalkStep step(run.tables);
    step.enter(table);
    std::size_t const width = table.items();
    TableImplementation const* const storage = table.storage();
    for (std::size_t i = 0; i < table.indices() && !run.stopped; ++i) {
      Str const key = table.at(i, 0).text();
      present.insert(key.str());
      SchemaItem const* schemaItem = item(key);
      if (!schemaItem) {
        if (!permissive) run.list(errors, path, Str("Key '") + key + "' not found in schema", key);
        continue;
      }
      // Bounds naming a column are read from this table, at the item being checked.
      Bound const upper = Bound::read(schemaItem->upper, table);
      // Both bounds are read once per index, not once per item.
      Bound const lower = Bound::read(schemaItem->lower, table);
      // Past the index's own cells every place is empty, and an empty cell fares alike at each: the walk meets
      // the cells the index holds, and then the places that fail.
      std::size_t const length = storage ? storage->length(i) : 0;
      for (std::size_t k = 1; k < width && !run.stopped; ++k) {
        Cell const& cell = table.at(i, k);
        Status outcome;
        schemaItem->check(run, outcome, base, cell, path, dictionary, permissive, shallow, errors);
        // Bounds apply only to numeric cells that passed their item. Lower is checked only when
        // upper passed.
        if (outcome.ok() && cell.isA() == NumericCell) {
          double value = 0;
          cell.get(value).ignore();
          Bound::check(outcome, upper, schemaItem->upper, table, value, k, true);
          if (outcome.ok()) Bound::check(outcome, lower, schemaItem->lower, table, value, k, false);
        }
        // For path "/T", key "Rate" and item 2 the row's Xpath is "/T/Rate[2]".
        if (!outcome.ok())
          run.list(errors, path + "/" + key + "[" + Str::asString(static_cast<int>(k)) + "]", outcome.message(false),
                   key);
        else if (k >= length)
          break;
      }
    }
  }
  // This pass also runs for null data, listing every mandatory key. Keys come in map order, and
  // the pass ends once list reports the run stopped.
  for (auto const& [key, schemaItem] : items)
    if (schemaItem.mandatory && !present.count(key.str()) &&
        !run.list(errors, path, Str("Mandatory field ") + key + " not found in Table", key))
      break;
  // The result is always OK: all failures are in errors.
  return result;
}

}  // namespace VX
