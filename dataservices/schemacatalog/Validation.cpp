/*
 * The base Validation hands a context check or action over to the ContextValidation or
 * ContextAction registered for the path with its item numbers removed, creating it through its
 * factory. A factory exception is taken to mean nothing is registered, and the call answers with
 * the default Status. An action runs only when the sub-table of before at the path's parent
 * differs from after.
 */
#include "dataservices/schemacatalog/Validation.h"

#include "dataservices/schemacatalog/ContextValidation.h"
#include "table/Cell.h"
#include "table/Except.h"
#include "table/Table.h"
#include "table/TblPath.h"

namespace VX {

Validation::Validation(int id) : LibraryBase(id) {}
Validation::Validation(Validation const&) = default;
Validation& Validation::operator=(Validation const&) = default;
Validation::~Validation() = default;

Status Validation::context(Ptr<Table const> const& base, Ptr<Table const> const& current, Str const& path,
                           Ptr<Table const>& schema, Ptr<Table const> const& types, Ptr<Table>& errors,
                           bool permissive) {
  Status result;
  try {
    // The registry key comes from TblPath's own stripPath, not from the virtual stripPath below,
    // which returns the path unchanged. So "Trades[2]/Notional" looks up "/Trades/Notional".
    Ptr<ContextValidation> check = ContextValidationFactory::create(TblPath(path, '/').stripPath());
    if (!check.isNull()) result = check->validate(base, current, path, schema, types, errors, permissive);
  } catch (Except const&) {
    // No check for this path.
  }
  return result;
}

Status Validation::action(Ptr<Table const> const& before, Ptr<Table const> const& after, Str const& path,
                          Ptr<Table>& out, Ptr<Table const> const& types, Ptr<Table>& errors) {
  Status result;
  // With no earlier table there is nothing to compare, so no action runs.
  if (before.isNull()) return result;
  try {
    TblPath const place(path, '/');
    Ptr<Table const> previous;
    Cell const found = before->atXPath(place.parent(), Cell(), '/');
    // The parent step must hold a non-null table. A missing item such as Trades[5], or a plain
    // value, ends the call with no action.
    if (found.isA() != TableCell || !found.get(previous).ok() || previous.isNull()) return result;
    Ptr<Table> differences;
    // Only the differences table is used; the compare's own status is dropped.
    previous->compare(after, differences, false).ignore();
    // A differences table of at most one item is treated as no change.
    if (differences.isNull() || differences->items() <= 1) return result;
    Ptr<ContextAction> act = ContextActionFactory::create(place.stripPath());
    if (!act.isNull()) result = act->action(before, after, path, out, types, errors);
  } catch (Except const&) {
    // No action for this path.
  }
  return result;
}

Str Validation::stripPath(Str const& path) { return path; }

}  // namespace VX
