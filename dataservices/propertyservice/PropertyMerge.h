#pragma once
// The merge of the property tables of one read, in reading order, at a cost in proportion to their rows: per set,
// the rows of each later table whose first value (the value under the key of the set's first index, as the merged
// set has it) no earlier table holds come before the rows already merged; a set only later tables have is taken
// whole. Internal to PropertyService.
#include <cstddef>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/Str.h"
#include "table/Ptr.h"

namespace VX {

class Table;

class PropertyMerge {
public:
  // The first table read; kept as it is, its sets merged into.
  explicit PropertyMerge(Ptr<Table> const& base);
  // The next table read: its sets are taken apart now and share its cells; it must not change afterwards.
  void add(Ptr<Table> const& referenced);
  // A new table: the base with every set merged.
  Ptr<Table> result() const;

private:
  // The rows of one table's set that the merge took.
  struct Fragment {
    Ptr<Table> set;
    std::vector<std::size_t> rows;
  };
  struct Set {
    Ptr<Table> base;                  // the first table's set, or the first set taken whole
    bool whole = false;               // base is a set taken whole
    std::vector<Fragment> fragments;  // in reading order; they come out last first
    std::size_t width = 0;            // the merged set's width, its key included
    std::string firstKey;             // the key of the merged set's first index
    std::string name;                 // the merged set's name
    // The first values of the merged set under each key asked so far, and how many fragments they hold.
    std::map<std::string, std::pair<std::unordered_set<std::string>, std::size_t>> values;
  };

  // The first values of the merged set under firstKey, brought up to date.
  std::unordered_set<std::string> const& valuesOf(Set& set);
  Ptr<Table> build(Set const& set) const;

  Ptr<Table> m_base;
  std::map<std::string, Set> m_sets;
  std::vector<std::string> m_order;  // the keys of the sets met, in the order met
};

}  // namespace VX
