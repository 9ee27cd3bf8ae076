#include "plugins/protocols/sqldravel/rev-1/StoredKeys.h"

#include <string>
#include <vector>

#include "plugins/protocols/sqldrav/SqlText.h"
#include "plugins/protocols/sqldravel/rev-1/ShownText.h"
#include "stream/RepeatedKey.h"
#include "table/Cell.h"
#include "table/KeyIndex.h"
#include "table/Npos.h"
#include "table/Table.h"
#include "table/TableImplementation.h"

namespace VX {

Status StoredKeys::check(Table const& table) {
  std::size_t const indices = table.indices();
  if (indices < 2) return Status();
  // The keys as a load holds them, one index each, and the index of the table each came from.
  Ptr<Table> loaded = makePtr<Table>(Str());
  TableImplementation const& storage = *loaded->storage();
  KeyIndex keys(storage);
  std::vector<std::size_t> from;
  from.reserve(indices);
  for (std::size_t j = 0; j < indices; ++j) {
    // The key's row stores its exact text; the sink reads that text back as a cell, and the load looks its
    // index up by that cell's text again and keeps the cell as the key.
    Str const stored = SqlText::cellText(table.at(j, 0));
    Cell const key(stored);
    std::size_t const found = keys.find(Cell(SqlText::cellText(key)));
    if (found != npos) {
      std::size_t const first = from[found];
      Str const earlier = SqlText::cellText(table.at(first, 0));
      std::string const where = " of table " + shownText(table.name());
      std::string reason;
      if (earlier.empty() && stored.empty()) {
        // Every index without a key counts, not the first two alone: what a user must give keys to.
        std::size_t keyless = 2;
        for (std::size_t k = j + 1; k < indices; ++k)
          if (SqlText::cellText(table.at(k, 0)).empty()) ++keyless;
        reason = std::to_string(keyless) + " indices" + where + " have no key (indices " + std::to_string(first) +
                 " and " + std::to_string(j) +
                 " the first of them), and a load finds an index by its key: a table saves at most one index without "
                 "a key";
      } else if (earlier.str() == stored.str())
        reason = repeatedKey(j, where, shownText(stored), first);
      else
        reason = "the key " + shownText(stored) + " of index " + std::to_string(j) + where + " reads back as the key " +
                 shownText(earlier) + " of index " + std::to_string(first) +
                 ", and a load would make the two one index";
      return Status::makeError(Str("The table cannot be saved: " + reason));
    }
    loaded->store(from.size(), 0, key);
    keys.keyChanged(from.size());
    from.push_back(j);
  }
  return Status();
}

}  // namespace VX
