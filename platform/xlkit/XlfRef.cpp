/*
 * Stores a sheet area as given. GetSheetNumber keeps the low 32 bits as a signed value, so id
 * 0x100000005 gives 5 and 0xFFFFFFFF gives -1.
 */
#include "platform/xlkit/XlfRef.h"

namespace xlw {

XlfRef::XlfRef(int rowBegin, int colBegin, int rowEnd, int colEnd, uint64_t sheetId)
    : rowBegin_(rowBegin), colBegin_(colBegin), rowEnd_(rowEnd), colEnd_(colEnd), sheetId_(sheetId)
{
}

int32_t XlfRef::GetSheetNumber() const { return static_cast<int32_t>(static_cast<uint32_t>(sheetId_)); }

} // namespace xlw
