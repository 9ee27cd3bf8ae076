#pragma once
// The two readers behind xlInputToTable (internal to the bridge). Both refuse an empty input ("no data
// specified") and, with reject1x1, a one-by-one one; both make table (named after moniker) when it is empty and
// visit the elements from the last column to the first and, in each, from the last row up, so the first write
// sizes each index.
#include <cstddef>

#include "base/Status.h"
#include "interfaces/xlbridge/XLGridStore.h"
#include "interfaces/xlbridge/XLMoniker.h"
#include "platform/xlkit/CellMatrix.h"
#include "platform/xlkit/XlfRef.h"
#include "table/Bounds.h"
#include "table/Ptr.h"
#include "table/Table.h"

namespace xlbridge {

// The most cells a worksheet range read into a table may span, 2^26: a larger one is refused before its first
// cell is read, since a table of that size could be neither kept in memory nor saved in a stored form.
inline constexpr std::size_t MaximumRangeCells = VX::Bounds::StoredCells;

// An array's elements; an error element stops the read.
VX::Status xlMatrixToTable(xlw::CellMatrix const& matrix, VX::Ptr<XLGridStore>& store, bool columnOriented,
                           VX::Ptr<VX::Table>& table, XLMoniker const& moniker, bool reject1x1);
// Each cell of the reference as the host turns it into text; error and empty cells are skipped, and a range
// without data fails with "No data found". A range of more than MaximumRangeCells cells is refused at once.
VX::Status xlReferenceToTable(xlw::XlfRef const& reference, VX::Ptr<XLGridStore>& store, bool columnOriented,
                              VX::Ptr<VX::Table>& table, XLMoniker const& moniker, bool reject1x1, bool notifyWhenFull);

}  // namespace xlbridge
