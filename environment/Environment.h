#pragma once
// The environment library's view of the platform: text conversion, folders, the maker's name.
#include <locale>
#include <string>

#include "Export.h"
#include "base/Status.h"
#include "base/Str.h"

namespace VX {

class VX_EXPORT Environment {
public:
  // Joins the parts of every file path the system builds.
  static constexpr char PathSeparator = '/';

  // Narrow text is UTF-8 whatever the locale (the argument is kept for callers that pass one). A byte
  // sequence that is not UTF-8 becomes '?', one per offending byte.
  static std::wstring ToWide(char const* text, std::locale const& locale = std::locale());
  // UTF-8 of each character; a value that is no Unicode scalar becomes defaultChar.
  static std::string ToNarrow(wchar_t const* text, wchar_t defaultChar = L'?',
                              std::locale const& locale = std::locale());

  // Creates the folder and its missing parents, top down. OK when something already exists at the path or
  // the path has no separator. A hidden folder is recorded in its parent's ".hidden" file. Never throws.
  static Status createDirectory(Str const& path, bool hidden);
  // Something (file or folder) exists at the path.
  static bool checkExistence(Str const& path);
  // The maker's name, from which registry keys and per-user folders are built.
  static Str CompanyName();
};

}  // namespace VX
