#pragma once
// The words by which a save that refuses a table names two of its indices that a load would find as one, so
// that every stored form says it alike.
#include <cstddef>
#include <string>

#include "include/Export.h"

namespace VX {

// "index 4 of table "T" repeats the key "Price" of index 1, and a load would make the two one index": later and
// first number the indices from 0, as the table counts them; where follows the later index's number (" of table
// ..." or empty); shownKey is the key as the form's messages show a text, quotes included.
VX_EXPORT std::string repeatedKey(std::size_t later, std::string const& where, std::string const& shownKey,
                                  std::size_t first);

}  // namespace VX
