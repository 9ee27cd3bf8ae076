#pragma once
// How the table operations take their table arguments and hand a table back: one store per call, one moniker
// shared by a call's table arguments, and the failure texts every operation words alike.
#include "base/Status.h"
#include "base/Str.h"
#include "interfaces/xlbridge/XLGridStore.h"
#include "interfaces/xlbridge/XLMoniker.h"
#include "platform/xlkit/XlfOper.h"
#include "table/Ptr.h"
#include "table/Table.h"

namespace XLGrid::Inner {

// The add-in's store, or the error "The table store is not available" (only after the store is gone at exit).
VX::Status takeStore(VX::Ptr<XLGridStore>& store);

// A table argument: a handle's stored table or inline data (xlHandleToTable). A failure is the resolver's Status
// followed by what (" unable to access source table "), the moniker's text with its time and then tail.
VX::Status resolveTable(xlw::XlfOper const& in, VX::Ptr<XLGridStore>& store, XLMoniker& moniker,
                        VX::Ptr<VX::Table>& table, char const* what, bool allow1x1 = true,
                        char const* tail = ". Try recalculating precedents");

// A handle that is only looked up: the stored table, or the store's "<key> Not Found".
VX::Status findHandle(VX::Str const& text, VX::Ptr<VX::Table>& table);

// An optional flag in the suffix form: flag keeps its default when missing; a failed reading is the reading's
// Status with suffix appended.
VX::Status readFlag(xlw::XlfOper const& in, bool& flag, char const* suffix);

// A result table into the calling range or under a new handle named after name (results-or-handle rule).
VX::Status deliverTable(VX::Ptr<VX::Table> const& table, xlw::XlfOper const& name, xlw::XlfOper& result);

// Findings (differences, validation errors) as deliverTable delivers a table, except that no finding shows in a
// calling range of several cells as that range emptied: a success, not the warning of an empty table.
VX::Status deliverFindings(VX::Ptr<VX::Table> const& table, xlw::XlfOper const& name, xlw::XlfOper& result);

}  // namespace XLGrid::Inner
