#pragma once
// A store of values keyed by text (or any ordered key), shared by whoever holds it. Storing, finding and removing
// move shares of the values around; a stored table is never copied.
#include <map>
#include <utility>

#include "base/Status.h"

namespace VX {

template <class K, class V>
class Store {
public:
  using Map = std::map<K, V>;

  // Replaces whatever stood under key. Always OK.
  Status add(K const& key, V value) {
    Status status = remove(key);
    m_entries.emplace(key, std::move(value));
    return status;
  }
  // Present: out shares the stored value, OK. Absent: out stays as it was and the status is the error
  // key + " Not Found" (code 0).
  Status find(K const& key, V& out) const {
    Status status;
    auto it = m_entries.find(key);
    if (it == m_entries.end()) return status << key << " Not Found";
    out = it->second;
    return status;
  }
  // Drops the entry when present. Always OK.
  Status remove(K const& key) {
    auto it = m_entries.find(key);
    if (it != m_entries.end()) {
      V released = std::move(it->second);  // released once the map no longer refers to it
      m_entries.erase(it);
    }
    return Status();
  }

  // The entries in key order, for the store's owner to walk and to clear.
  Map& map() { return m_entries; }
  Map const& map() const { return m_entries; }

private:
  Map m_entries;
};

}  // namespace VX
