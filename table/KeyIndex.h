#pragma once
// KeyIndex: finds an index of a table by its key, with the answers of TableImplementation::findIndex, in
// tables of many indices without a scan per lookup.
#include <cstddef>
#include <memory>

#include "include/Export.h"
#include "table/Cell.h"
#include "table/TableImplementation.h"

namespace VX {

class CellBuckets;

// Key lookup in a table that may grow while it is searched: the first index, passing over indices
// without cells, whose key compares equal to the probe from the key's side, as
// TableImplementation::findIndex answers it. Small tables are scanned; larger ones are hashed on
// first use. Whoever appends an index or writes a key of the table reports it with keyChanged.
// The table must outlive the KeyIndex.
class VX_EXPORT KeyIndex {
public:
  // Below this many indices a scan of a table's keys is cheaper than hashing them.
  static constexpr std::size_t ScanLimit = 12;

  explicit KeyIndex(TableImplementation const& table);
  ~KeyIndex();
  KeyIndex(KeyIndex const&) = delete;
  KeyIndex& operator=(KeyIndex const&) = delete;

  // The first index whose key equals the probe; npos when none does.
  std::size_t find(Cell const& probe);
  // Index's key was written, or index was appended, since the last find.
  void keyChanged(std::size_t index);

private:
  TableImplementation const& table;
  std::unique_ptr<CellBuckets> buckets;  // made on the first lookup past the scan
};

}  // namespace VX
