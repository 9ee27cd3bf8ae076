#include "table/SortRanks.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <limits>
#include <numeric>
#include <string_view>

#include "table/CellForms.h"
#include "table/DenseIds.h"
#include "table/FetchAhead.h"

namespace VX {

namespace {

// Replaces each row's value number by its value's rank. Less orders the values; false when two
// neighbours in that order must not be told apart.
template <class Value, class Less, class Apart>
bool rankValues(std::vector<Value> const& values, bool ascending, Less less, Apart apart, RowArray<std::uint32_t>& rank,
                std::uint32_t& count) {
  std::vector<std::uint32_t> byValue(values.size());
  std::iota(byValue.begin(), byValue.end(), std::uint32_t(0));
  std::sort(byValue.begin(), byValue.end(),
            [&](std::uint32_t a, std::uint32_t b) { return less(values[a], values[b]); });
  for (std::size_t s = 1; s < byValue.size(); ++s)
    if (!apart(values[byValue[s - 1]], values[byValue[s]])) return false;
  std::vector<std::uint32_t> rankOf(values.size());
  auto const last = static_cast<std::uint32_t>(values.size() - 1);
  for (std::uint32_t s = 0; s < byValue.size(); ++s) rankOf[byValue[s]] = ascending ? s : last - s;
  for (std::size_t r = 1; r < rank.size(); ++r) rank[r] = rankOf[rank[r]];
  count = static_cast<std::uint32_t>(values.size());
  return true;
}

bool textRanks(IndexView const& column, bool ascending, RowArray<std::uint32_t>& rank, std::uint32_t& count) {
  TextIds ids;
  std::size_t const rows = rank.size();
  for (std::size_t r = 1; r < rows; ++r) {
    if (r + FetchDistance < rows) fetchObject(column[r + FetchDistance]);
    Cell const& cell = column[r];
    // Another maker's text object orders itself: such a column is sorted by the cells' own order.
    Str const* text = cell.isA() == StringCell ? cell.heldText() : nullptr;
    if (!text) return false;
    rank[r] = ids.add(std::string_view(text->str()));
  }
  // Texts are ordered, and equal, by their bytes.
  auto const apart = [](std::string_view, std::string_view) { return true; };
  return rankValues(ids.keys(), ascending, std::less<std::string_view>(), apart, rank, count);
}

bool numberRanks(IndexView const& column, bool ascending, RowArray<std::uint32_t>& rank, std::uint32_t& count) {
  NumberIds distinct;
  for (std::size_t r = 1; r < rank.size(); ++r) {
    Cell const& cell = column[r];
    double value;
    if (cell.inlineNumber()) {
      AnalyticDouble const number = cell.number();
      if (!number.isValid()) return false;
      value = number.value;
    } else {
      if (cell.isA() != NumericCell || cell.empty()) return false;
      value = cell.number().value;
    }
    if (value == 0.0) value = 0.0;  // both zeros are one value
    rank[r] = distinct.add(std::bit_cast<std::uint64_t>(value));
  }
  // Valid numbers are finite: ordered by value, equal within a unit in the last place.
  auto const less = [](std::uint64_t a, std::uint64_t b) {
    return std::bit_cast<double>(a) < std::bit_cast<double>(b);
  };
  auto const apart = [](std::uint64_t a, std::uint64_t b) {
    return !cellforms::numbersEqual(std::bit_cast<double>(a), std::bit_cast<double>(b));
  };
  return rankValues(distinct.keys(), ascending, less, apart, rank, count);
}

}  // namespace

bool plainRanks(TableImplementation const& table, std::size_t index, std::size_t rows, bool ascending,
                RowArray<std::uint32_t>& rank, std::uint32_t& count) {
  IndexView const column = table.index(index);
  if (column.size() < rows || rows > std::numeric_limits<std::uint32_t>::max()) return false;
  rank.assign(rows, 0);
  count = 0;
  if (rows < 2) return true;
  bool const texts = column[1].isA() == StringCell;
  return texts ? textRanks(column, ascending, rank, count) : numberRanks(column, ascending, rank, count);
}

}  // namespace VX
