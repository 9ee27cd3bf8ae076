#pragma once
// Names that become parts of a file path come from tables, monikers and files. These checks keep every
// path the end points build inside its arena, and every protocol name a plain name before it reaches the
// plug-in loader.
#include <cstddef>
#include <string>
#include <vector>

#include "base/Status.h"
#include "base/Str.h"
#include "include/Export.h"

namespace VX::PathNames {

// The bytes a file name holds (NAME_MAX on Linux's file systems).
inline constexpr std::size_t FileNameBytes = 255;
// The longest name a table is saved under. A save names the files T.EXT, EXT "tbl", "att", "csv" or, for an
// edition, "edt", and in an audited genre the edition folder T and the edition T/T.N.edt, N at most 10 digits (an
// int): the edition's name is the longest and must fit a file name. Each file is written under a commit name
// whose length depends on no name (see CommitName.h). One more byte is refused before anything is written, on
// every host. A table saved before under a longer name still loads.
inline constexpr std::size_t LongestSavedName = FileNameBytes - (1 + 10 + 1 + 3);

// A genre or table name: not empty, ".", "..", and without "/", "\", NUL, CR or LF. what names it in the
// error ("Genre", "Table"). A name of more than longest bytes is refused too: "<what> name '<name>' is N bytes
// long: a save takes a name of at most <longest> bytes".
VX_EXPORT Status checkName(Str const& name, char const* what, std::size_t longest = std::string::npos);
// The segments of a category text split on "\" and "/", empty ones skipped; "." and ".." and segments
// holding a NUL are refused.
VX_EXPORT Status splitCategory(Str const& text, std::vector<Str>& segments);
// Letters, digits and underscores only, at least one.
VX_EXPORT bool isPlainName(Str const& name);

}  // namespace VX::PathNames
