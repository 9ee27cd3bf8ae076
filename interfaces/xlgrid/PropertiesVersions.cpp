#include "interfaces/xlgrid/PropertiesVersions.h"

#include "interfaces/xlgrid/NotImplemented.h"

namespace XLGrid::Inner {

VX::Status properties(xlw::XlfOper const& name, xlw::XlfOper const& propertySet, xlw::XlfOper const& location,
                      xlw::XlfOper const& local, xlw::XlfOper& result) {
  return notImplemented();
}

VX::Status setProperties(xlw::XlfOper const& name, xlw::XlfOper const& properties, xlw::XlfOper const& location,
                         xlw::XlfOper const& propertySet, xlw::XlfOper& result) {
  return notImplemented();
}

VX::Status listPropertySet(xlw::XlfOper const& name, xlw::XlfOper& result) { return notImplemented(); }

VX::Status endPointProperties(xlw::XlfOper const& name, xlw::XlfOper const& endPoint, xlw::XlfOper const& version,
                              xlw::XlfOper& result) {
  return notImplemented();
}

VX::Status enumerate(xlw::XlfOper const& name, xlw::XlfOper const& category, xlw::XlfOper const& plugin,
                     xlw::XlfOper& result) {
  return notImplemented();
}

VX::Status version(xlw::XlfOper const& version, xlw::XlfOper& result) { return notImplemented(); }

}  // namespace XLGrid::Inner
