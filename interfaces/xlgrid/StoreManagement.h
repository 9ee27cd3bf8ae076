#pragma once
// Management of the add-in's table store.
// Inner operations of the worksheet functions: each reads its arguments, does its work and fills the result
// value; the envelope (Envelope.h) shows the Status.
#include "base/Status.h"
#include "platform/xlkit/XlfOper.h"

namespace XLGrid::Inner {

VX::Status flush();
VX::Status mark(xlw::XlfOper const& domain, xlw::XlfOper const& source, xlw::XlfOper const& copy, xlw::XlfOper& result);
VX::Status sweep(xlw::XlfOper const& domain, xlw::XlfOper& result);
VX::Status recalcOnLoad(xlw::XlfOper& result);

}  // namespace XLGrid::Inner
