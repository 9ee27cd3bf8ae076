#include "interfaces/xlgrid/Validation.h"

#include "interfaces/xlgrid/NotImplemented.h"

namespace XLGrid::Inner {

VX::Status validate(xlw::XlfOper const& name, xlw::XlfOper const& source, xlw::XlfOper const& schema,
                    xlw::XlfOper const& userTypes, xlw::XlfOper const& permissive, xlw::XlfOper& result) {
  return notImplemented();
}

VX::Status validateItem(xlw::XlfOper const& name, xlw::XlfOper const& value, xlw::XlfOper const& source,
                        xlw::XlfOper const& schema, xlw::XlfOper const& userTypes, xlw::XlfOper const& permissive,
                        xlw::XlfOper& result) {
  return notImplemented();
}

VX::Status validateContext(xlw::XlfOper const& name, xlw::XlfOper const& base, xlw::XlfOper const& source,
                           xlw::XlfOper const& path, xlw::XlfOper const& schema, xlw::XlfOper const& userTypes,
                           xlw::XlfOper const& permissive, xlw::XlfOper& result) {
  return notImplemented();
}

VX::Status contextAction(xlw::XlfOper const& name, xlw::XlfOper const& base, xlw::XlfOper const& current,
                         xlw::XlfOper const& path, xlw::XlfOper const& schema, xlw::XlfOper const& userTypes,
                         xlw::XlfOper const& permissive, xlw::XlfOper& result) {
  return notImplemented();
}

}  // namespace XLGrid::Inner
