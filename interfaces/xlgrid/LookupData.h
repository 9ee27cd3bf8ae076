#pragma once
// Lookup data: reference tables registered by class.
// Inner operations of the worksheet functions: each reads its arguments, does its work and fills the result
// value; the envelope (Envelope.h) shows the Status.
#include "base/Status.h"
#include "platform/xlkit/XlfOper.h"

namespace XLGrid::Inner {

VX::Status lookup(xlw::XlfOper const& name, xlw::XlfOper const& className, xlw::XlfOper& result);
VX::Status setLookup(xlw::XlfOper const& className, xlw::XlfOper const& typeName, xlw::XlfOper const& handle,
                     xlw::XlfOper const& allowUpdates, xlw::XlfOper& result);

}  // namespace XLGrid::Inner
