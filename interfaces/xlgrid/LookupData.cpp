#include "interfaces/xlgrid/LookupData.h"

#include "interfaces/xlgrid/NotImplemented.h"

namespace XLGrid::Inner {

VX::Status lookup(xlw::XlfOper const& name, xlw::XlfOper const& className, xlw::XlfOper& result) {
  return notImplemented();
}

VX::Status setLookup(xlw::XlfOper const& className, xlw::XlfOper const& typeName, xlw::XlfOper const& handle,
                     xlw::XlfOper const& allowUpdates, xlw::XlfOper& result) {
  return notImplemented();
}

}  // namespace XLGrid::Inner
