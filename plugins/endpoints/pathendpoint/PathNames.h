#pragma once
// Names that become parts of a file path come from tables, monikers and files. These checks keep every
// path the end points build inside its arena, and every protocol name a plain name before it reaches the
// plug-in loader.
#include <vector>

#include "base/Status.h"
#include "base/Str.h"
#include "include/Export.h"

namespace VX::PathNames {

// A genre or table name: not empty, ".", "..", and without "/", "\", NUL, CR or LF. what names it in the
// error ("Genre", "Table").
VX_EXPORT Status checkName(Str const& name, char const* what);
// The segments of a category text split on "\" and "/", empty ones skipped; "." and ".." and segments
// holding a NUL are refused.
VX_EXPORT Status splitCategory(Str const& text, std::vector<Str>& segments);
// Letters, digits and underscores only, at least one.
VX_EXPORT bool isPlainName(Str const& name);

}  // namespace VX::PathNames
