#include "interfaces/xlgrid/StoreManagement.h"

#include "interfaces/xlgrid/NotImplemented.h"

namespace XLGrid::Inner {

VX::Status flush() { return notImplemented(); }

VX::Status mark(xlw::XlfOper const& domain, xlw::XlfOper const& source, xlw::XlfOper const& copy,
                xlw::XlfOper& result) {
  return notImplemented();
}

VX::Status sweep(xlw::XlfOper const& domain, xlw::XlfOper& result) { return notImplemented(); }

VX::Status recalcOnLoad(xlw::XlfOper& result) { return notImplemented(); }

}  // namespace XLGrid::Inner
