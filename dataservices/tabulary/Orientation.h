#pragma once
// The orientation words of tables read from and written to a worksheet.
#include "base/Str.h"
#include "include/Export.h"

namespace VX {

// True for the empty text and for any prefix of "Column", false for any prefix of "Row" (case ignored); any other
// text throws Except "Invalid orientation specified : " + the text.
VX_EXPORT bool isColumnOriented(Str const& orientation);
// "Column" for true, "Row" for false.
VX_EXPORT Str getOrientation(bool column);

}  // namespace VX
