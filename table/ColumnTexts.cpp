#include "table/ColumnTexts.h"

#include <algorithm>
#include <cstring>

#include "table/Cell.h"
#include "table/FetchAhead.h"

namespace VX {

namespace {

// Below this many texts a walk in any order stays within the caches.
constexpr std::size_t MinimumTexts = 4096;
// Pairs of neighbouring items looked at to judge whether a column's texts lie in its order.
constexpr std::size_t SampledPairs = 1024;
// Two texts this near lie in one page or the next: reading them one after the other costs no miss of its own.
constexpr std::uintptr_t Near = 4096;
// Texts within this many bytes in all stay cached through a walk in the cells' order.
constexpr std::uintptr_t CachedBytes = std::uintptr_t(8) << 20;
// About this many texts a stretch of memory; within one they are read in the items' order.
constexpr std::size_t TextsAStretch = 16;
// A text's place is counted in words of this many bytes from the window's start, as a Str lies on a word.
constexpr unsigned WordBits = 3;
static_assert(alignof(Str) >= (1u << WordBits));

// The text of vx's own text or error object, judged from the cell first: numbers are passed over at once.
Str const* textOf(Cell const& cell) noexcept {
  CellType const kind = cell.isA();
  return kind == StringCell || kind == ErrorCell ? cell.heldText() : nullptr;
}

}  // namespace

bool ColumnTexts::read(IndexView column, std::size_t end) {
  starts.clear();
  bytes.clear();
  found.clear();
  end = std::min(end, column.size());
  if (end < MinimumTexts || end >= None) return false;

  // Pairs of neighbouring texts spread over the column, so that a column in its own order is passed over at
  // little cost.
  sampled.clear();
  for (std::size_t s = 0; s < SampledPairs; ++s) {
    std::size_t const j = s * (end - 1) / SampledPairs;
    Str const* a = textOf(column[j]);
    Str const* b = a ? textOf(column[j + 1]) : nullptr;
    if (b) sampled.push_back({reinterpret_cast<std::uintptr_t>(a), reinterpret_cast<std::uintptr_t>(b)});
  }
  if (sampled.size() * 4 < SampledPairs) return false;

  // The texts within a window around the sampled ones' middle, where a place fits in 32 bits; the few made by
  // another allocator, far off, are left to the walk in order.
  std::nth_element(sampled.begin(), sampled.begin() + sampled.size() / 2, sampled.end());
  std::uintptr_t const middle = sampled[sampled.size() / 2].first, half = std::uintptr_t(None / 2) << WordBits;
  std::uintptr_t const from = middle > half ? middle - half : 0, to = middle + half;
  auto near = [&](std::uintptr_t at) { return at >= from && at < to; };
  auto within = [&](Str const* text) { return text && near(reinterpret_cast<std::uintptr_t>(text)); };

  // How often a text lies away from the one in the item before.
  std::size_t pairs = 0, jumps = 0;
  for (auto [a, b] : sampled) {
    if (!near(a) || !near(b)) continue;
    ++pairs;
    jumps += (a > b ? a - b : b - a) > Near;
  }
  if (pairs * 4 < SampledPairs || jumps * 8 < pairs) return false;

  // The texts and where they lie, counted in words from the window's start.
  std::uint32_t low = None, high = 0;
  for (std::size_t j = 0; j < end; ++j) {
    if (Str const* text = textOf(column[j]); within(text)) {
      auto const place = static_cast<std::uint32_t>((reinterpret_cast<std::uintptr_t>(text) - from) >> WordBits);
      low = std::min(low, place);
      high = std::max(high, place);
      if (found.empty()) found.reserve(end - j);
      found.push_back(Found{static_cast<std::uint32_t>(j), place});
    }
  }
  std::size_t const count = found.size();
  if (count < MinimumTexts) return false;

  // The texts by stretch of memory, of a few pages holding some sixteen texts each, so that the counts of the
  // stretches stay cached while the texts are sorted into them.
  unsigned shift = 8 - WordBits;
  while (((high - low) >> shift) >= std::max<std::size_t>(count / TextsAStretch, 1)) ++shift;
  auto stretchOf = [&](Found const& text) { return (text.place - low) >> shift; };
  runs.assign(((high - low) >> shift) + 2, 0);
  for (Found const& text : found) ++runs[stretchOf(text) + 1];
  std::size_t touched = 0;
  for (std::uint32_t n : runs) touched += n != 0;
  if ((std::uintptr_t(touched) << (shift + WordBits)) <= CachedBytes) return false;
  for (std::size_t k = 1; k < runs.size(); ++k) runs[k] += runs[k - 1];
  byPlace.resize(count);
  for (Found const& text : found) byPlace[runs[stretchOf(text)]++] = text;

  // Read stretch by stretch, each text kept where its item finds it: its length (one byte, or a mark and
  // four), then its bytes.
  auto textAt = [from](std::uint32_t place) {
    return reinterpret_cast<Str const*>(from + (std::uintptr_t(place) << WordBits));
  };
  starts.assign(end, None);
  // Room for texts as long as the sampled ones, with some to spare, so that the arena is rarely made anew and
  // copied (fresh pages, here, cost more than the reading they serve). A sampled text counts 64 bytes at most:
  // a few long ones in the sample reserve no more than the texts' objects take, and long texts grow the arena.
  std::size_t sampledBytes = 0;
  for (auto [a, b] : sampled) sampledBytes += std::min<std::size_t>(reinterpret_cast<Str const*>(a)->size(), 64) + 1;
  bytes.reserve(count * sampledBytes / sampled.size() + count / 8);
  for (std::size_t k = 0; k < count; ++k) {
    if (k + FetchDistance < count) __builtin_prefetch(textAt(byPlace[k + FetchDistance].place));
    std::string const& text = textAt(byPlace[k].place)->str();
    std::size_t const start = bytes.size();
    if (start + text.size() + 5 >= None) {
      starts.clear();
      bytes.clear();
      return false;
    }
    starts[byPlace[k].item] = static_cast<std::uint32_t>(start);
    if (text.size() < LongMark) {
      bytes.push_back(static_cast<char>(text.size()));
    } else {
      auto const length = static_cast<std::uint32_t>(text.size());
      char mark[5] = {static_cast<char>(LongMark)};
      std::memcpy(mark + 1, &length, 4);
      bytes.insert(bytes.end(), mark, mark + 5);
    }
    bytes.insert(bytes.end(), text.begin(), text.end());
  }
  return true;
}

}  // namespace VX
