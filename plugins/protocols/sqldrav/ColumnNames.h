#pragma once
// The single-table form stores each index in the column its key names. Two keys that name one column (the same
// text, or texts that differ only in case, as the database matches column names) would leave one of the two
// indices unstored, or fail after the slice is deleted: such a table is refused before anything is written.
#include "base/Status.h"
#include "plugins/protocols/sqldrav/SQLRows.h"

namespace VX::ColumnNames {

// OK when no two of the rows' column names are equal without regard to ASCII case; otherwise the error "The
// table cannot be saved: the keys of indices 0 ('A') and 2 ('a') name one column", for the first such pair.
// Empty names name no column, which the database refuses itself: they are left to it.
Status distinct(SQLRows const& rows);

}  // namespace VX::ColumnNames
