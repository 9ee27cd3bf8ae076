#pragma once
// A save under categories replaces the rows whose columns hold the categories' values; the table saved must
// stay inside that slice, or the next save's delete misses its rows and they pile up.
#include "base/Status.h"
#include "table/Ptr.h"

namespace VX {

class Table;

namespace SliceCheck {

// OK when every category (index "XPath" the column, "Categories" the value, items 1 and up) names a column of
// data, matched without case, and every row of data holds the category's value there, compared as the database
// compares it: texts without case, numbers as numbers; an empty cell (NULL) matches nothing. Otherwise an error
// naming the column, the value and the first row that differs. No categories, or no rows, is OK.
Status rowsInside(Ptr<Table const> const& categories, Ptr<Table const> const& data);

}  // namespace SliceCheck
}  // namespace VX
