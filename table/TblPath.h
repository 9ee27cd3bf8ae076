#pragma once
// TblPath: a table path, segments "key" or "key[k]" separated by a separator character; separators at
// the start are ignored. Item numbers count values from 1 (item 0 is the key itself).
#include <cstddef>

#include "base/Status.h"
#include "base/Str.h"
#include "include/Export.h"

namespace VX {

class VX_EXPORT TblPath {
public:
  TblPath(Str const& path, char separator = '/');

  Str const& getPath() const noexcept { return path; }
  char getSeparator() const noexcept { return separator; }

  // The first segment: its key and item number (npos without a bracket). With final, a path of one
  // segment gives the error "final table" instead; a bracket without a number gives
  // "Invalid format Xpath <segment>". On error name is left unchanged.
  Status currentPath(Str& name, std::size_t& index, bool final) const;
  // The text after the first separator (empty when none); always OK.
  Status nextPath(Str& rest) const;
  // The last segment, parsed as currentPath does without final.
  Status finalPath(Str& name, std::size_t& index) const;
  // The path without item numbers, every segment after a separator: a[1]/b[2]/c gives /a/b/c.
  Str stripPath() const;
  // The path without its last segment, every segment as separator, key and [k] (npos for a segment
  // without a bracket): a[1]/b[2]/c[3] gives /a[1]/b[2]; one segment gives the empty text.
  Str parent() const;

private:
  Str path;
  char separator;
};

}  // namespace VX
