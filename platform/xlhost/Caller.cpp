/*
 * Builds a Caller for each mode. cell checks its range in an order that gives the most specific
 * HostError: first past the sheet, then unparsable, then too many cells.
 */
#include "platform/xlhost/Caller.h"

#include "platform/xlhost/Address.h"
#include "platform/xlhost/HostErrors.h"

namespace xlhost {

Caller Caller::cell(const std::string& sheet, const std::string& range)
{
    Caller c;
    c.mode = Mode::Cell;
    c.sheet = sheet;
    if (outsideSheet(range))
        throw HostError("the calling range " + outsideSheetText(range));
    if (!parseArea(range, c.area))
        throw HostError("not a range: " + range);
    // Counted in size_t rather than int, since rows times columns of a large area can exceed int's
    // range.
    if (size_t(c.area.rows()) * size_t(c.area.cols()) > kMaxCallingCells)
        throw HostError("a calling range of more than " + std::to_string(kMaxCallingCells) + " cells");
    return c;
}

Caller Caller::macro() { return Caller(); }

Caller Caller::callerError()
{
    Caller c;
    c.mode = Mode::CallerError;
    return c;
}

Caller Caller::notReference()
{
    Caller c;
    c.mode = Mode::NotReference;
    return c;
}

} // namespace xlhost
