#pragma once
// The answer of a worksheet function whose work is not there yet.
#include "base/Status.h"

namespace XLGrid::Inner {

inline VX::Status notImplemented() { return VX::Status("Not implemented", VX::Status::error, -1); }

}  // namespace XLGrid::Inner
