#pragma once
// Worksheet ranges and arrays to tables. Column-oriented: each worksheet column is an index (its first row the
// key) and each row an item; row-oriented: each worksheet row is an index. Numbers and booleans (1.0, 0.0)
// become numeric cells, a handle text a cell sharing the stored table, any other text Cell(Str); empty elements
// are not written. A new table records its layout as the attribute "Presentation/Orientation".
#include "base/Status.h"
#include "include/Export.h"
#include "interfaces/xlbridge/XLGridStore.h"
#include "interfaces/xlbridge/XLMoniker.h"
#include "platform/xlkit/XlfOper.h"
#include "table/Ptr.h"
#include "table/Table.h"

// Reads input (an error value: its report; a reference: cell by cell; else an array, a single value being a
// one-by-one array) into table, made (named after moniker) when empty. A reader that stops keeps what it wrote.
// After a good read moniker, when still unnamed, gets a handle derived from the calling cell. Stores nothing.
// allow1x1 false refuses a one-by-one input; notifyWhenFull stops a reference read with the warning "Input Range
// filled to boundary" at a text met in the range's last row or column. A range of more cells than a table read from
// one may hold (xlbridge::MaximumRangeCells, 2^26) is refused before any is read.
VX_EXPORT VX::Status xlInputToTable(xlw::XlfOper const& input, VX::Ptr<XLGridStore>& store, bool columnOriented,
                                    VX::Ptr<VX::Table>& table, XLMoniker& moniker, bool allow1x1, bool notifyWhenFull);

// A handle text: the stored table itself (not a copy). Anything else: a new table named after the input's text
// ("tag" when it has none) reads the input column-oriented. Missing and error values are refused.
VX_EXPORT VX::Status xlHandleToTable(xlw::XlfOper const& input, VX::Ptr<XLGridStore>& store, VX::Ptr<VX::Table>& table,
                                     XLMoniker& moniker, bool allow1x1);
