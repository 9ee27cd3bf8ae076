/*
 * Validates one cell against one resolved schema row. check picks the rule in a fixed order: the
 * empty and mandatory test, then an underlying of "Switch" or "Key", then a nested schema or an
 * entry set when there is an enumeration, else a SchemaType validator. Work that depends only on
 * the item's fields is done on first use and kept in a Derived cache that copies of the item
 * share. A ValidationRun passes through check, checkSwitch, checkNested and the nested SchemaSet,
 * so the Switch stack, visited tables and failure count hold for one whole validation. validate
 * starts a fresh run, and Bound reads and applies the upper and lower bounds.
 */
#include "dataservices/schemacatalog/SchemaItem.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "dataservices/schemacatalog/DictionaryTypes.h"
#include "dataservices/schemacatalog/SchemaColumns.h"
#include "dataservices/schemacatalog/SchemaSet.h"
#include "dataservices/schemacatalog/SchemaType.h"
#include "dataservices/schemacatalog/ValidationRun.h"
#include "table/KeyIndex.h"
#include "table/Table.h"
#include "table/TableImplementation.h"

namespace VX {

namespace {

// Returns the same status so that callers can write "return fail(...)".
Status& fail(Status& result, Str const& message) {
  result.set(message, Status::error, -1);
  return result;
}

Status& pass(Status& result) {
  result.clear();
  return result;
}

}  // namespace

// Each group has its own flag, so each piece is built at most once per item. It is filled through
// const methods by way of the mutable cache.
struct SchemaItem::Derived {
  // The kind rule's validator, made once.
  bool kindMade = false;
  Ptr<SchemaType> kind;

  // The enumeration's entries, and the lengths of the non-empty ones for prefix matching.
  bool entriesRead = false;
  std::unordered_set<std::string> entries;
  std::vector<std::size_t> lengths;

  // The values the Key query found in one base table, each the key of an index.
  void const* keyBase = nullptr;
  // keyBase holds the storage of the base table the keys were read from. A call with a different
  // base runs the query again.
  bool keysFound = false;
  Str keyPath, keyColumn;
  Ptr<TableImplementation> keys;
  std::unique_ptr<KeyIndex> keyIndex;

  // The Switch alternatives, resolved once.
  struct Alternative {
    Str name;
    bool dictionarySwitch;  // a dictionary type whose underlying is "Switch": it may lead back here
    SchemaItem item;
  };
  bool alternativesRead = false;
  std::vector<Alternative> alternatives;

  // The enumeration as a nested schema.
  std::unique_ptr<SchemaSet> nested;
};

SchemaItem::SchemaItem() = default;
SchemaItem::SchemaItem(Str index, Str type, Str underlying, Str upper, Str lower, bool mandatory,
                       Ptr<Table> enumeration, bool matchPrefix)
    : index(std::move(index)),
      type(std::move(type)),
      underlying(std::move(underlying)),
      upper(std::move(upper)),
      lower(std::move(lower)),
      mandatory(mandatory),
      enumeration(std::move(enumeration)),
      matchPrefix(matchPrefix) {}
SchemaItem::SchemaItem(SchemaItem const&) = default;
SchemaItem& SchemaItem::operator=(SchemaItem const&) = default;
SchemaItem::~SchemaItem() = default;

// The cache is made on first need. Copies made after that share it, while copies made before each
// build their own.
SchemaItem::Derived& SchemaItem::derived() const {
  if (!cache) cache = std::make_shared<Derived>();
  return *cache;
}

// The run's Stopped error replaces whatever check left in result, because a stopped run has listed
// no further failures.
Status& SchemaItem::validate(Status& result, Ptr<Table const> const& base, Cell const& value, Str const& path,
                             DictionaryTypes const& types, bool permissive, bool shallow, Ptr<Table>& errors) const {
  ValidationRun run;
  check(run, result, base, value, path, types, permissive, shallow, errors);
  if (run.stopped) result = Status::makeError(Str(ValidationRun::Stopped));
  return result;
}

Status& SchemaItem::check(ValidationRun& run, Status& result, Ptr<Table const> const& base, Cell const& value,
                          Str const& path, DictionaryTypes const& types, bool permissive, bool shallow,
                          Ptr<Table>& errors) const {
  // Empty cells are settled here, so no later rule or SchemaType ever sees an empty value.
  if (value.empty()) {
    if (mandatory) return fail(result, Str("mandatory field is empty"));
    return pass(result);
  }
  // Switch and Key come before the enumeration test because both read their own data from the
  // enumeration: the alternatives, or the path and column.
  if (underlying == "Switch") return checkSwitch(run, result, base, value, path, types, permissive, shallow);
  if (underlying == "Key") return checkKey(result, base, value);
  // A Template keeps its enumeration as its template definition and goes to checkKind. With type
  // "Table", a value that is not a table passes, because checkNested clears result and returns it.
  if (!enumeration.isNull() && !(underlying == "Template")) {
    if (value.isA() == TableCell || type == "Table")
      return checkNested(run, result, base, value, path, types, permissive, shallow, errors);
    return checkEntries(result, value);
  }
  return checkKind(result, value);
}

Status& SchemaItem::checkSwitch(ValidationRun& run, Status& result, Ptr<Table const> const& base, Cell const& value,
                                Str const& path, DictionaryTypes const& types, bool permissive, bool shallow) const {
  // The result starts as this failure, so an early return, or alternatives that are all empty
  // names, reports it.
  fail(result, Str("No enumeration found for switch "));
  if (enumeration.isNull() || enumeration->items() == 0) return result;
  Derived& d = derived();
  if (!d.alternativesRead) {
    d.alternativesRead = true;
    Table const& names = *enumeration;
    // Alternatives come from index 0, item 0 included. When the lookup finds no dictionary type,
    // kind and definition stay as the name and null, so "Integer" becomes an Integer validator
    // through checkKind.
    for (std::size_t k = 0; k < names.items(); ++k) {
      Str name = names.at(0, k).text();
      if (name.empty()) continue;  // an empty cell names no type
      Ptr<Table> definition;
      Str kind = name;
      bool prefix = false;
      Status found;
      types.lookup(found, name, definition, kind, prefix);
      bool const loops = found.ok() && kind == "Switch";
      // The alternative copies this item's index, bounds and mandatory flag. Its type equals its
      // underlying, so inside its own checkSwitch named is false, which is why its name is pushed
      // here instead.
      d.alternatives.push_back(
          {name, loops, SchemaItem(index, kind, kind, upper, lower, mandatory, definition, false)});
    }
  }
  // Each Switch type tried inside another is one call deeper, as a nested table is.
  if (run.switches.size() >= TableWalk::MaxDepth) return fail(result, Str(ValidationRun::SwitchesTooDeep));
  // An item written with a dictionary Switch type is that type being tried.
  bool const named = !(type == underlying);
  // This push is matched by the pop after the loop; the depth return above comes before it.
  if (named) run.switches.push_back(type);
  Status summary(Str("Unable to validate ") + index + " with", Status::error, -1);
  for (Derived::Alternative const& alternative : d.alternatives) {
    // The loop ends at the first alternative whose outcome is OK. The preset failure makes sure
    // the first alternative is always tried.
    if (result.ok()) break;
    // A Switch already on the run's stack is not entered again; it fails, and the next alternative
    // is tried.
    if (alternative.dictionarySwitch && run.switching(alternative.name)) {
      fail(result, Str("Switch type '") + alternative.name + "' refers to itself");
      continue;
    }
    if (alternative.dictionarySwitch) run.switches.push_back(alternative.name);
    Ptr<Table> own;  // the alternative's own error table, made when it gets a row
    Status outcome;
    alternative.item.check(run, outcome, base, value, path, types, permissive, shallow, own);
    if (alternative.dictionarySwitch) run.switches.pop_back();
    result = outcome;
    // Nested validation ends OK and reports only rows, so an own table with more than its header
    // item means failure. The summary then replaces the outcome and gains that alternative's first
    // "Validation Failure" text. Those rows are not copied into the caller's errors.
    if (!own.isNull() && own->items() > 1) {
      summary << " : " << alternative.name << " - " << own->get(Str("Validation Failure"), 1).text();
      result = summary;
    }
  }
  if (named) run.switches.pop_back();
  return result;
}

Status& SchemaItem::checkKey(Status& result, Ptr<Table const> const& base, Cell const& value) const {
  fail(result, Str("No enumeration found for Key "));
  if (enumeration.isNull() || enumeration->items() == 0) return result;
  if (base.isNull()) return fail(result, Str("No Base table specified"));
  Derived& d = derived();
  // The old index is dropped before the "Keys" table it was built from is replaced.
  if (!d.keysFound || d.keyBase != base->storage()) {
    // The query runs once per base table: every value found at P/C, from item 1 on, keys an index.
    Table const& definition = *enumeration;
    // Item 0 of index 0 is the path and item 1 is the column. For example, "Trades" and "Id" query
    // "Trades/Id".
    d.keyPath = definition.at(0, 0).text();
    d.keyColumn = definition.at(0, 1).text();
    Ptr<Table> found;
    base->XPath(d.keyPath + "/" + d.keyColumn, found, '/').ignore();  // always OK
    d.keyIndex.reset();
    d.keys = makePtr<TableImplementation>(Str("Keys"));
    Table const& values = *found;
    // Item 0 of each found index is skipped. Every non-empty cell after it becomes an index key of
    // "Keys"; two indices of three items give at most four keys.
    for (std::size_t i = 0; i < values.indices(); ++i)
      for (std::size_t k = 1; k < values.items(); ++k)
        if (Cell const& cell = values.at(i, k); !cell.empty()) d.keys->addIndex(cell);
    d.keyIndex = std::make_unique<KeyIndex>(*d.keys);
    d.keyBase = base->storage();
    d.keysFound = true;
  }
  // The value is compared as text, so a numeric 5 must match the key text "5".
  Str text = value.text();
  if (d.keyIndex->find(Cell(text)) != npos) return pass(result);
  return fail(result, Str("Key value '") + text + "' not found in " + d.keyPath + "\\" + d.keyColumn);
}

Status& SchemaItem::checkNested(ValidationRun& run, Status& result, Ptr<Table const> const& base, Cell const& value,
                                Str const& path, DictionaryTypes const& types, bool permissive, bool shallow,
                                Ptr<Table>& errors) const {
  // Nested failures become rows in errors, never in result. Shallow, non-table, unreadable or null
  // values pass.
  result.clear();
  Ptr<Table const> table;
  if (shallow || value.isA() != TableCell || !value.get(table).ok() || table.isNull()) return result;
  // run.tables holds the tables on the current walk path. Meeting one of them again would loop
  // forever.
  if (run.tables.contains(table->storage())) return fail(result, Str(TableWalk::Recurs));
  if (run.tables.depth() >= TableWalk::MaxDepth) return fail(result, Str(TableWalk::TooDeep));
  // Cells may share nested tables: one found valid against this schema is valid wherever it is met again. One
  // with failures is checked again at each path, its failures listed under each, until the run has met tables
  // again TableWalk::MaxVisits times. Inside a Switch's trials the outcome also hangs on the Switches tried.
  bool const remembered = run.switches.empty();
  // One pair stands for this schema, this data table and this permissiveness.
  ValidationRun::Pair const pair{enumeration.isNull() ? nullptr : enumeration->storage(), table->storage(), permissive};
  // A pair found valid is skipped before it is counted, so valid tables never use up the run's
  // visits. Inside Switch trials neither set is used.
  if (remembered && run.valid.count(pair)) return result;
  if (remembered && !run.checked.insert(pair).second && !run.tables.visitAgain())
    return fail(result, Str(TableWalk::TooMany));
  // errors may still be null before its first row, which counts as zero.
  auto const failures = [&errors] { return errors.isNull() ? std::size_t(0) : errors->items(); };
  std::size_t const before = failures();
  Derived& d = derived();
  // The nested set is built once from the enumeration, with the same dictionary.
  if (!d.nested) d.nested = std::make_unique<SchemaSet>(Ptr<Table const>(enumeration), types);
  Status inner;
  d.nested->validateTable(run, inner, base, table, path + "/" + index, errors, permissive, false);
  // A pair is valid only when no rows were added; 3 rows before and 3 after counts as valid.
  if (remembered && failures() == before) run.valid.insert(pair);
  return result;
}

// Entries are read from index 0, its key cell included. Cells that do not read as text are
// skipped.
Status& SchemaItem::checkEntries(Status& result, Cell const& value) const {
  Derived& d = derived();
  if (!d.entriesRead) {
    d.entriesRead = true;
    Table const& entries = *enumeration;
    for (std::size_t k = 0; k < entries.items(); ++k) {
      Str text;
      if (!entries.at(0, k).get(text, 0).ok()) continue;
      std::size_t const length = text.size();
      // Each distinct length of a new non-empty entry is kept once. "AB", "CD" and "XYZ" give
      // lengths 2 and 3.
      if (d.entries.insert(text.str()).second && length &&
          std::find(d.lengths.begin(), d.lengths.end(), length) == d.lengths.end())
        d.lengths.push_back(length);
    }
  }
  Str text = value.text();
  std::string const& v = text.str();
  bool found = false;
  if (matchPrefix) {
    // Each kept length cuts a prefix for an exact lookup. "ABQ" matches through "AB"; an empty
    // entry never matches in this mode.
    for (std::size_t length : d.lengths)
      if (length <= v.size() && d.entries.count(v.substr(0, length))) {
        found = true;
        break;
      }
  } else {
    found = d.entries.count(v) != 0;
  }
  if (found) return pass(result);
  return fail(result, Str("'") + text + "' not in enumeration '" + type + "'");
}

Status& SchemaItem::checkKind(Status& result, Cell const& value) const {
  Derived& d = derived();
  // kindMade is set even when no validator exists, so a missing kind is not looked up again for
  // each value. The result of setDefinition is not read.
  if (!d.kindMade) {
    d.kindMade = true;
    d.kind = SchemaTypeFactory::create(underlying);
    if (!d.kind.isNull()) d.kind->setDefinition(enumeration).ignore();
  }
  if (d.kind.isNull()) {
    // An underlying "Table" with an enumeration goes to checkNested, so only one without a schema
    // reaches here; the factory has no "Table" kind.
    if (underlying == "Table")
      return fail(result, Str("No schema found for validating table type data on index : ") + index);
    return fail(result, Str("'") + type + "' validator not found");
  }
  result = d.kind->validate(value);
  return result;
}

Status& SchemaItem::checkBound(Status& result, Table const& table, double value, Str const& bound, std::size_t item,
                               bool upper) const {
  Bound::check(result, Bound::read(bound, table), bound, table, value, item, upper);
  return result;
}

// Empty text gives the default bound. Numeric text is a fixed number, and other text is an index
// key of the table being validated; when no index has that key, every numeric value fails.
Bound Bound::read(Str const& text, Table const& table) {
  Bound bound;
  if (text.empty()) return bound;
  Cell const cell(text);
  if (cell.isA() == NumericCell) {
    bound.kind = Number;
    cell.get(bound.number).ignore();
    return bound;
  }
  bound.column = SchemaColumns::indexOf(table, text);
  bound.kind = bound.column == npos ? NoNumber : Column;
  return bound;
}

void Bound::check(Status& result, Bound const& bound, Str const& text, Table const& table, double value,
                  std::size_t item, bool upper) {
  double limit = bound.number;
  switch (bound.kind) {
    case None: return;
    case Number: break;
    // For example, upper "Cap" with 10 at item 3 of index "Cap": a value of 12 at item 3 fails. A
    // non-numeric cell there falls through to the NoNumber failure.
    case Column: {
      Cell const& cell = table.at(bound.column, item);
      if (cell.isA() == NumericCell) {
        cell.get(limit).ignore();
        break;
      }
      [[fallthrough]];
    }
    case NoNumber: fail(result, Str("Boundary condition ") + text + "does not evaluate to a number"); return;
  }
  // The limit itself passes: 10 against an upper limit of 10 is met.
  if (upper ? value > limit : value < limit) fail(result, Str("boundary condition not met"));
}

}  // namespace VX
