#pragma once
// The keys of a table as a load of its stored rows finds its indices again: by the text each row's key is
// stored in, read back as the sink reads it. Two indices whose keys a load reads as equal would load as one,
// the later's cells over the earlier's: a save refuses such a table before its first row.
#include <cstddef>

#include "base/Status.h"

namespace VX {

class Table;

namespace StoredKeys {

// OK when every index of table would load as an index of its own; else an error naming the first index whose
// key a load would find at an earlier one, that earlier index and the key (indices numbered from 0, as the
// table counts them). Keys that give no text all read as one: a table passes with one index without a key at
// most, and the refusal counts them all. Linear in the indices.
Status check(Table const& table);

}  // namespace StoredKeys
}  // namespace VX
