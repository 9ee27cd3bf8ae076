#include "table/TextCells.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <system_error>

namespace VX {

namespace {

// A power of two: a slot is the text's hash masked.
constexpr std::size_t Slots = 4096;
// A bound on a text's hits, so that one frequent early on gives way in time to the texts that follow.
constexpr std::uint32_t MostHits = 64;

}  // namespace

TextCells::TextCells() : recent(Slots) {}

Cell const& TextCells::cell(std::string_view text) {
  // A plain number is held in the cell itself: reading it costs no more than finding it, and it keeps
  // the places for texts, whose cells are worth sharing.
  double value = 0;
  if (plainNumber(text, value)) {
    passing = Cell(value);
    return passing;
  }
  // Two places for each text: two texts of one slot can both stay. The hash kept with each spares
  // comparing texts that only share a slot.
  std::size_t const hash = std::hash<std::string_view>{}(text);
  std::size_t const slot = hash & (Slots - 1);
  Recent& first = recent[slot];
  Recent& second = recent[slot ^ 1];
  for (Recent* place : {&first, &second}) {
    if (place->used && place->hash == hash && place->text == text) {
      if (place->hits < MostHits) ++place->hits;
      return place->cell;
    }
  }
  Recent& taken = !first.used || (second.used && first.hits <= second.hits) ? first : second;
  if (taken.used && taken.hits > 0) {
    // A text met again is worth more than one met once: it gives way only after as many misses.
    --taken.hits;
    passing = read(text);
    return passing;
  }
  taken.cell = read(text);
  taken.text.assign(text);
  taken.hash = hash;
  taken.hits = 0;
  taken.used = true;
  return taken.cell;
}

bool TextCells::plainNumber(std::string_view text, double& value) {
  // Sign, digits with at most one point, an optional exponent, nothing else; finite.
  char const* p = text.data();
  char const* end = p + text.size();
  char const* start = p;
  if (p < end && *p == '-') ++p;
  std::size_t digits = 0;
  while (p < end && *p >= '0' && *p <= '9') ++p, ++digits;
  if (p < end && *p == '.')
    for (++p; p < end && *p >= '0' && *p <= '9'; ++p) ++digits;
  if (digits > 0 && p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p < end && (*p == '+' || *p == '-')) ++p;
    std::size_t exponent = 0;
    while (p < end && *p >= '0' && *p <= '9') ++p, ++exponent;
    if (exponent == 0) digits = 0;
  }
  if (digits == 0 || p != end) return false;
  auto read = std::from_chars(start, end, value);
  return read.ec == std::errc() && read.ptr == end && std::isfinite(value);
}

Cell TextCells::read(std::string_view text) {
  // The exact form "## low high" of a number that has no shorter text reading back as itself: the two
  // halves read straight into the number. Any other spelling of it takes the cell's own reading.
  if (text.size() > 3 && text.compare(0, 3, "## ") == 0) {
    char const* const end = text.data() + text.size();
    int low = 0, high = 0;
    auto first = std::from_chars(text.data() + 3, end, low);
    if (first.ec == std::errc() && first.ptr < end && *first.ptr == ' ') {
      auto second = std::from_chars(first.ptr + 1, end, high);
      if (second.ec == std::errc() && second.ptr == end) return Cell(AnalyticDouble(low, high));
    }
  }
  // A plain number as the cell's reading takes it. Anything else, or a number out of range, takes the
  // cell's own reading.
  double value = 0;
  if (plainNumber(text, value)) return Cell(value);
  return Cell(Str(text.data(), text.size()));
}

}  // namespace VX
