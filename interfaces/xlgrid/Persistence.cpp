#include "interfaces/xlgrid/Persistence.h"

#include "interfaces/xlgrid/NotImplemented.h"

namespace XLGrid::Inner {

VX::Status load(xlw::XlfOper const& name, xlw::XlfOper const& dravelName, xlw::XlfOper const& moniker,
                xlw::XlfOper const& attributes, xlw::XlfOper& result) {
  return notImplemented();
}

VX::Status save(xlw::XlfOper const& source, xlw::XlfOper const& dravelName, xlw::XlfOper const& moniker,
                xlw::XlfOper const& attributes, xlw::XlfOper& result) {
  return notImplemented();
}

VX::Status genres(xlw::XlfOper const& name, xlw::XlfOper const& arena, xlw::XlfOper const& moniker,
                  xlw::XlfOper const& includeFallback, xlw::XlfOper& result) {
  return notImplemented();
}

VX::Status categories(xlw::XlfOper const& name, xlw::XlfOper const& arena, xlw::XlfOper const& moniker,
                      xlw::XlfOper const& genre, xlw::XlfOper const& categories, xlw::XlfOper const& includeFallback,
                      xlw::XlfOper const& dravelsType, xlw::XlfOper& result) {
  return notImplemented();
}

VX::Status dravels(xlw::XlfOper const& name, xlw::XlfOper const& arena, xlw::XlfOper const& moniker,
                   xlw::XlfOper const& genre, xlw::XlfOper const& categories, xlw::XlfOper const& typeName,
                   xlw::XlfOper const& includeFallback, xlw::XlfOper const& dravelName, xlw::XlfOper& result) {
  return notImplemented();
}

VX::Status arenas(xlw::XlfOper const& name, xlw::XlfOper const& arena, xlw::XlfOper const& activeArena,
                  xlw::XlfOper const& includeFallback, xlw::XlfOper const& additionalProperties, xlw::XlfOper& result) {
  return notImplemented();
}

VX::Status arenaUsers(xlw::XlfOper const& name, xlw::XlfOper const& arena, xlw::XlfOper const& role,
                      xlw::XlfOper const& genre, xlw::XlfOper const& category, xlw::XlfOper& result) {
  return notImplemented();
}

VX::Status setUser(xlw::XlfOper const& arena, xlw::XlfOper const& genre, xlw::XlfOper const& category,
                   xlw::XlfOper const& user, xlw::XlfOper const& roles) {
  return notImplemented();
}

VX::Status checkArena(xlw::XlfOper const& arena, xlw::XlfOper& result) { return notImplemented(); }

}  // namespace XLGrid::Inner
