#pragma once
// Comparison and cell-wise arithmetic on two tables.
// Inner operations of the worksheet functions: each reads its arguments, does its work and fills the result
// value; the envelope (Envelope.h) shows the Status.
#include "base/Status.h"
#include "base/Str.h"
#include "platform/xlkit/XlfOper.h"

namespace XLGrid::Inner {

VX::Status compare(xlw::XlfOper const& name, xlw::XlfOper const& left, xlw::XlfOper const& right,
                   xlw::XlfOper const& caseless, xlw::XlfOper& result);
VX::Status match(xlw::XlfOper& result, xlw::XlfOper const& left, xlw::XlfOper const& right, xlw::XlfOper const& exact);
VX::Status operation(xlw::XlfOper const& name, xlw::XlfOper const& left, xlw::XlfOper const& right,
                     xlw::XlfOper const& templateTable, VX::Str const& op, xlw::XlfOper& result);
VX::Status sum(xlw::XlfOper& result, xlw::XlfOper const& source, xlw::XlfOper const& templateTable, VX::Str const& op);

}  // namespace XLGrid::Inner
