// An add-in whose catalogue names an entry point it does not export: its xlAutoOpen must fail.
#include "include/Export.h"
#include "platform/xlkit/TempMemory.h"
#include "platform/xlkit/XLRegistration.h"
#include "platform/xlkit/XlfOper.h"

namespace {

xlw::XLRegistration::XLFunctionRegistrationHelper regPresent(
    "Bad_Present", "Bad_Present", " Exported.", "Bad", nullptr, 0);
xlw::XLRegistration::XLFunctionRegistrationHelper regAbsent(
    "Bad_Absent", "Bad_Absent", " Not exported.", "Bad", nullptr, 0);

} // namespace

extern "C" VX_EXPORT XLValue* Bad_Present()
{
    xlw::TempMemory::EnterExportedFunction();
    xlw::XlfOper r(1.0);
    xlw::TempMemory::LeaveExportedFunction();
    return r;
}
