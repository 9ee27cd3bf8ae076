#pragma once
// Table creation and access: make a table from a range and read it back.
// Inner operations of the worksheet functions: each reads its arguments, does its work and fills the result
// value; the envelope (Envelope.h) shows the Status.
#include "base/Status.h"
#include "platform/xlkit/XlfOper.h"

namespace XLGrid::Inner {

VX::Status create(xlw::XlfOper const& name, xlw::XlfOper const& data, xlw::XlfOper const& orientation,
                  xlw::XlfOper const& genre, xlw::XlfOper const& genreRevision, xlw::XlfOper const& domain,
                  xlw::XlfOper const& notifyWhenFull, xlw::XlfOper& result);
VX::Status get(xlw::XlfOper const& source, xlw::XlfOper& result, xlw::XlfOper const& orientation,
               xlw::XlfOper const& fill, xlw::XlfOper const& notifyOnOverflow);
VX::Status attributes(xlw::XlfOper const& name, xlw::XlfOper const& source, xlw::XlfOper const& attributeSet,
                      xlw::XlfOper& result);
VX::Status getDimension(xlw::XlfOper const& source, xlw::XlfOper& result, xlw::XlfOper const& dimension);
VX::Status xPath(xlw::XlfOper const& name, xlw::XlfOper const& source, xlw::XlfOper const& xPath,
                 xlw::XlfOper const& delimiter, xlw::XlfOper& result);
VX::Status atXPath(xlw::XlfOper const& source, xlw::XlfOper const& xPath, xlw::XlfOper const& delimiter,
                   xlw::XlfOper& result);
VX::Status isEmpty(xlw::XlfOper const& source, xlw::XlfOper const& indicator, xlw::XlfOper& result);
VX::Status isTable(xlw::XlfOper const& handle, xlw::XlfOper& result);
VX::Status alias(xlw::XlfOper const& name, xlw::XlfOper const& source, xlw::XlfOper const& alias, xlw::XlfOper& result);

}  // namespace XLGrid::Inner
