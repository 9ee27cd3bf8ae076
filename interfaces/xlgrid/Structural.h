#pragma once
// Structural operations: one new table built from one or two others.
// Inner operations of the worksheet functions: each reads its arguments, does its work and fills the result
// value; the envelope (Envelope.h) shows the Status.
#include "base/Status.h"
#include "platform/xlkit/XlfOper.h"

namespace XLGrid::Inner {

VX::Status select(xlw::XlfOper const& name, xlw::XlfOper const& source, xlw::XlfOper const& select,
                  xlw::XlfOper const& includeBlanks, xlw::XlfOper const& distinct, xlw::XlfOper const& notInSelection,
                  xlw::XlfOper& result);
VX::Status append(xlw::XlfOper const& name, xlw::XlfOper const& source, xlw::XlfOper const& append,
                  xlw::XlfOper const& appendKeys, xlw::XlfOper const& uniqueItems, xlw::XlfOper& result);
VX::Status merge(xlw::XlfOper const& name, xlw::XlfOper const& source, xlw::XlfOper const& merge,
                 xlw::XlfOper const& overwrite, xlw::XlfOper& result);
VX::Status fill(xlw::XlfOper const& name, xlw::XlfOper const& source, xlw::XlfOper const& fill,
                xlw::XlfOper const& length, xlw::XlfOper& result);
VX::Status filter(xlw::XlfOper const& name, xlw::XlfOper const& source, xlw::XlfOper const& filter,
                  xlw::XlfOper const& includeBlanks, xlw::XlfOper const& notInFilter, xlw::XlfOper& result);
VX::Status overlay(xlw::XlfOper const& name, xlw::XlfOper const& source, xlw::XlfOper const& overlay,
                   xlw::XlfOper const& overwriteOnly, xlw::XlfOper const& overwriteWithBlanks,
                   xlw::XlfOper const& extend, xlw::XlfOper& result);
VX::Status sort(xlw::XlfOper const& name, xlw::XlfOper const& source, xlw::XlfOper const& keys,
                xlw::XlfOper const& ascending, xlw::XlfOper& result);
VX::Status transpose(xlw::XlfOper const& name, xlw::XlfOper const& source, xlw::XlfOper& result);

}  // namespace XLGrid::Inner
