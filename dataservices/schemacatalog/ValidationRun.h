#pragma once
// State of one validation call that its nested checks share (internal to the schema catalogue).
#include <algorithm>
#include <cstddef>
#include <set>
#include <tuple>
#include <vector>

#include "base/Status.h"
#include "base/Str.h"
#include "table/Bounds.h"
#include "table/Ptr.h"
#include "table/TableWalk.h"

namespace VX {

class Table;
class TableImplementation;

struct ValidationRun {
  // The tables being validated, outermost first: meeting one again means a table that contains itself.
  TableWalk tables;
  // The dictionary Switch types whose alternatives are being tried: meeting one again means a Switch that
  // refers to itself.
  std::vector<Str> switches;

  // A nested table checked against a schema: the schema's storage, the table's, and whether permissive.
  using Pair = std::tuple<TableImplementation const*, TableImplementation const*, bool>;
  // The pairs checked so far, and those of them that showed no failure.
  std::set<Pair> checked, valid;

  // The failures listed so far. A run lists at most MaxFailures (each a row of five cells and two texts, some
  // 300 bytes: a padded table can fail at every place it spans, far beyond what it holds), then lists Stopped
  // once and ends: the walk stops with it.
  std::size_t failures = 0;
  bool stopped = false;
  static constexpr std::size_t MaxFailures = Bounds::ValidationFailures;
  static constexpr char const* Stopped = "Validation stopped after 1048576 failures";
  // Lists the failure in errors (ContextValidation::errorMessage, blocking) while the run may; false once stopped.
  bool list(Ptr<Table>& errors, Str const& xpath, Str const& failure, Str const& key);

  bool switching(Str const& name) const { return std::find(switches.begin(), switches.end(), name) != switches.end(); }
  // The failure of a Switch tried below TableWalk::MaxDepth others.
  static constexpr char const* SwitchesTooDeep = "Switch types nested deeper than 1000 levels";
};

// A bound of a schema item read once for the table being validated.
struct Bound {
  enum Kind { None, Number, Column, NoNumber } kind = None;
  double number = 0;
  std::size_t column = 0;

  // An empty text is no bound; a text that reads as a number is that number; otherwise the index of table
  // keyed by the text, if any.
  static Bound read(Str const& text, Table const& table);
  // Fails result for value at item k of table.
  static void check(Status& result, Bound const& bound, Str const& text, Table const& table, double value,
                    std::size_t item, bool upper);
};

}  // namespace VX
