#pragma once
// The answer of a worksheet function whose work is not there yet.
#include "base/Status.h"

namespace XLGrid::Inner {

inline VX::Status notImplemented() { return VX::Status::makeError("Not implemented"); }

}  // namespace XLGrid::Inner
