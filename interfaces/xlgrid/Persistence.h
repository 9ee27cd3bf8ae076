/*
 * Declares the persistence members' inner operations, each taking its worksheet arguments in the
 * order of its Members row count and, except for setUser, a result value to fill. Every one
 * returns a Status for the envelope to show.
 */
#pragma once
// Persistence: load, save and list tables in arenas; arena users and access.
// Inner operations of the worksheet functions: each reads its arguments, does its work and fills the result
// value; the envelope (Envelope.h) shows the Status.
#include "base/Status.h"
#include "platform/xlkit/XlfOper.h"

namespace XLGrid::Inner {

VX::Status load(xlw::XlfOper const& name, xlw::XlfOper const& dravelName, xlw::XlfOper const& moniker,
                xlw::XlfOper const& attributes, xlw::XlfOper& result);
// source must name a stored table; on success result shows the handle's name, the dravel and the
// time.
VX::Status save(xlw::XlfOper const& source, xlw::XlfOper const& dravelName, xlw::XlfOper const& moniker,
                xlw::XlfOper const& attributes, xlw::XlfOper& result);
VX::Status genres(xlw::XlfOper const& name, xlw::XlfOper const& arena, xlw::XlfOper const& moniker,
                  xlw::XlfOper const& includeFallback, xlw::XlfOper& result);
VX::Status categories(xlw::XlfOper const& name, xlw::XlfOper const& arena, xlw::XlfOper const& moniker,
                      xlw::XlfOper const& genre, xlw::XlfOper const& categories, xlw::XlfOper const& includeFallback,
                      xlw::XlfOper const& dravelsType, xlw::XlfOper& result);
VX::Status dravels(xlw::XlfOper const& name, xlw::XlfOper const& arena, xlw::XlfOper const& moniker,
                   xlw::XlfOper const& genre, xlw::XlfOper const& categories, xlw::XlfOper const& typeName,
                   xlw::XlfOper const& includeFallback, xlw::XlfOper const& dravelName, xlw::XlfOper& result);
VX::Status arenas(xlw::XlfOper const& name, xlw::XlfOper const& arena, xlw::XlfOper const& activeArena,
                  xlw::XlfOper const& includeFallback, xlw::XlfOper const& additionalProperties, xlw::XlfOper& result);
// name is not read; the users go under a fresh results handle shown in result.
VX::Status arenaUsers(xlw::XlfOper const& name, xlw::XlfOper const& arena, xlw::XlfOper const& role,
                      xlw::XlfOper const& genre, xlw::XlfOper const& category, xlw::XlfOper& result);
// No result value: on success the cell shows the text set in the SetUser row.
VX::Status setUser(xlw::XlfOper const& arena, xlw::XlfOper const& genre, xlw::XlfOper const& category,
                   xlw::XlfOper const& user, xlw::XlfOper const& roles);
// result is always written here, with TRUE or the failure message.
VX::Status checkArena(xlw::XlfOper const& arena, xlw::XlfOper& result);

}  // namespace XLGrid::Inner
