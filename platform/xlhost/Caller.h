#pragma once
// Who calls a worksheet function: a formula in a range of a sheet, a macro, or a test mode.
#include "include/Export.h"
#include "platform/xlhost/HostErrors.h"
#include "platform/xlhost/Value.h"

#include <string>

namespace xlhost {

// Who is calling.
struct VX_EXPORT Caller {
    enum class Mode {
        Cell, // a formula in `area` of `sheet`
        Macro, // no calling cell: the caller is #REF!, the cell test succeeds
        CallerError, // test mode: the cell test fails and the caller is #REF!
        NotReference // test mode: the cell test fails and the caller is a text
    };
    Mode mode = Mode::Macro;
    std::string sheet;
    Area area;

    // Throws HostError for a bad range or one larger than kMaxCallingCells.
    static Caller cell(const std::string& sheet, const std::string& range);
    static Caller macro();
    static Caller callerError();
    static Caller notReference();
};

} // namespace xlhost
