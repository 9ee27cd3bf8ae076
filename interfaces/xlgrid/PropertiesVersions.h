#pragma once
// Property files, plug-in listings and versions.
// Inner operations of the worksheet functions: each reads its arguments, does its work and fills the result
// value; the envelope (Envelope.h) shows the Status.
#include "base/Status.h"
#include "platform/xlkit/XlfOper.h"

namespace XLGrid::Inner {

VX::Status properties(xlw::XlfOper const& name, xlw::XlfOper const& propertySet, xlw::XlfOper const& location,
                      xlw::XlfOper const& local, xlw::XlfOper& result);
VX::Status setProperties(xlw::XlfOper const& name, xlw::XlfOper const& properties, xlw::XlfOper const& location,
                         xlw::XlfOper const& propertySet, xlw::XlfOper& result);
VX::Status listPropertySet(xlw::XlfOper const& name, xlw::XlfOper& result);
VX::Status endPointProperties(xlw::XlfOper const& name, xlw::XlfOper const& endPoint, xlw::XlfOper const& version,
                              xlw::XlfOper& result);
VX::Status enumerate(xlw::XlfOper const& name, xlw::XlfOper const& category, xlw::XlfOper const& plugin,
                     xlw::XlfOper& result);
VX::Status version(xlw::XlfOper const& version, xlw::XlfOper& result);

}  // namespace XLGrid::Inner
