#pragma once
// Validation against the schema catalogue.
// Inner operations of the worksheet functions: each reads its arguments, does its work and fills the result
// value; the envelope (Envelope.h) shows the Status.
#include "base/Status.h"
#include "platform/xlkit/XlfOper.h"

namespace XLGrid::Inner {

VX::Status validate(xlw::XlfOper const& name, xlw::XlfOper const& source, xlw::XlfOper const& schema,
                    xlw::XlfOper const& userTypes, xlw::XlfOper const& permissive, xlw::XlfOper& result);
VX::Status validateItem(xlw::XlfOper const& name, xlw::XlfOper const& value, xlw::XlfOper const& source,
                        xlw::XlfOper const& schema, xlw::XlfOper const& userTypes, xlw::XlfOper const& permissive,
                        xlw::XlfOper& result);
VX::Status validateContext(xlw::XlfOper const& name, xlw::XlfOper const& base, xlw::XlfOper const& source,
                           xlw::XlfOper const& path, xlw::XlfOper const& schema, xlw::XlfOper const& userTypes,
                           xlw::XlfOper const& permissive, xlw::XlfOper& result);
VX::Status contextAction(xlw::XlfOper const& name, xlw::XlfOper const& base, xlw::XlfOper const& current,
                         xlw::XlfOper const& path, xlw::XlfOper const& schema, xlw::XlfOper const& userTypes,
                         xlw::XlfOper const& permissive, xlw::XlfOper& result);

}  // namespace XLGrid::Inner
