#include "interfaces/xlgrid/CreationAccess.h"

#include "interfaces/xlgrid/NotImplemented.h"

namespace XLGrid::Inner {

VX::Status create(xlw::XlfOper const& name, xlw::XlfOper const& data, xlw::XlfOper const& orientation,
    xlw::XlfOper const& genre, xlw::XlfOper const& genreRevision, xlw::XlfOper const& domain,
    xlw::XlfOper const& notifyWhenFull, xlw::XlfOper& result) {
  return notImplemented();
}

VX::Status get(xlw::XlfOper const& source, xlw::XlfOper& result, xlw::XlfOper const& orientation,
    xlw::XlfOper const& fill, xlw::XlfOper const& notifyOnOverflow) {
  return notImplemented();
}

VX::Status attributes(xlw::XlfOper const& name, xlw::XlfOper const& source, xlw::XlfOper const& attributeSet,
    xlw::XlfOper& result) {
  return notImplemented();
}

VX::Status getDimension(xlw::XlfOper const& source, xlw::XlfOper& result, xlw::XlfOper const& dimension) {
  return notImplemented();
}

VX::Status xPath(xlw::XlfOper const& name, xlw::XlfOper const& source, xlw::XlfOper const& xPath,
    xlw::XlfOper const& delimiter, xlw::XlfOper& result) {
  return notImplemented();
}

VX::Status atXPath(xlw::XlfOper const& source, xlw::XlfOper const& xPath, xlw::XlfOper const& delimiter,
    xlw::XlfOper& result) {
  return notImplemented();
}

VX::Status isEmpty(xlw::XlfOper const& source, xlw::XlfOper const& indicator, xlw::XlfOper& result) {
  return notImplemented();
}

VX::Status isTable(xlw::XlfOper const& handle, xlw::XlfOper& result) {
  return notImplemented();
}

VX::Status alias(xlw::XlfOper const& name, xlw::XlfOper const& source, xlw::XlfOper const& alias,
    xlw::XlfOper& result) {
  return notImplemented();
}

}  // namespace XLGrid::Inner
