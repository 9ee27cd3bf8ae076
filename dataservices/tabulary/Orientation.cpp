/*
 * Maps an orientation word to a column flag and back: empty means column, and a word matching
 * neither Column nor Row throws.
 */
#include "dataservices/tabulary/Orientation.h"

#include "table/Except.h"

namespace VX {

bool isColumnOriented(Str const& orientation) {
  if (orientation.empty()) return true;
  if (orientation.comparePrefix("Column", true, 1) == 0) return true;
  if (orientation.comparePrefix("Row", true, 1) == 0) return false;
  VX_THROW(Str("Invalid orientation specified : ") + orientation);
}

Str getOrientation(bool column) { return column ? "Column" : "Row"; }

}  // namespace VX
