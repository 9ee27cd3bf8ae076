#pragma once
// One rectangular area of a sheet: rows and columns from 0, ends exclusive.
#include "include/Export.h"

#include <cstdint>

namespace xlw {

class VX_EXPORT XlfRef {
public:
    XlfRef() = default;
    XlfRef(int rowBegin, int colBegin, int rowEnd, int colEnd, uint64_t sheetId);

    int GetRowBegin() const { return rowBegin_; }
    int GetRowEnd() const { return rowEnd_; }
    int GetColBegin() const { return colBegin_; }
    int GetColEnd() const { return colEnd_; }
    int GetNbRows() const { return rowEnd_ - rowBegin_; }
    int GetNbCols() const { return colEnd_ - colBegin_; }
    uint64_t GetSheetId() const { return sheetId_; }
    // The system names a sheet by the low 32 bits of its id, read as a signed integer.
    int32_t GetSheetNumber() const;

    bool operator==(const XlfRef&) const = default;

private:
    int rowBegin_ = 0;
    int colBegin_ = 0;
    int rowEnd_ = 0;
    int colEnd_ = 0;
    uint64_t sheetId_ = 0;
};

} // namespace xlw
