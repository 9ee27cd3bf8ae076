#pragma once
// The host's coercion of a value to another kind, with the rules worksheet add-ins depend on.
#include "include/Export.h"
#include "platform/xlhost/Value.h"
#include "platform/xlhost/Workbook.h"

#include <cstdint>

namespace xlhost {

// Converts `in` to the kind named by one type bit (0x1 number, 0x2 text, 0x4 boolean, 0x8 reference,
// 0x10 error, 0x40 array, 0x800 integer). Returns 0 with the answer in `out`, 32 when the value cannot be
// converted, 8 for a target that is no single kind.
VX_EXPORT int coerce(const Value& in, uint32_t target, const Workbook& book, Value& out);

} // namespace xlhost
