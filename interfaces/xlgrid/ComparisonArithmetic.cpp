#include "interfaces/xlgrid/ComparisonArithmetic.h"

#include "interfaces/xlgrid/NotImplemented.h"

namespace XLGrid::Inner {

VX::Status compare(xlw::XlfOper const& name, xlw::XlfOper const& left, xlw::XlfOper const& right,
                   xlw::XlfOper const& caseless, xlw::XlfOper& result) {
  return notImplemented();
}

VX::Status match(xlw::XlfOper& result, xlw::XlfOper const& left, xlw::XlfOper const& right, xlw::XlfOper const& exact) {
  return notImplemented();
}

VX::Status operation(xlw::XlfOper const& name, xlw::XlfOper const& left, xlw::XlfOper const& right,
                     xlw::XlfOper const& templateTable, VX::Str const& op, xlw::XlfOper& result) {
  return notImplemented();
}

VX::Status sum(xlw::XlfOper& result, xlw::XlfOper const& source, xlw::XlfOper const& templateTable, VX::Str const& op) {
  return notImplemented();
}

}  // namespace XLGrid::Inner
