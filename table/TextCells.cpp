#include "table/TextCells.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <system_error>

#include "table/Bounds.h"
#include "table/Hashes.h"

namespace VX {

namespace {

// A power of two: a slot is the text's hash masked.
constexpr std::size_t Slots = 8192;
// A bound on a text's hits, so that one frequent early on gives way in time to the texts that follow.
constexpr std::uint32_t MostHits = 64;
// Lanes kept apart (more share one); the texts a lane looks up between two judgements of it; a lane is
// passed by while fewer than one in RarelyFound of them are found; while passed by, one text in
// SampleEvery is still looked up.
constexpr std::size_t Lanes = 1024;
constexpr std::uint32_t Window = 256, RarelyFound = 16, SampleEvery = 16;

// Up to this many digits a number's digits read as an integer fit a double exactly.
constexpr std::size_t ExactDigits = 15;
constexpr double powersOfTen[ExactDigits + 1] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

}  // namespace

TextCells::TextCells() : recent(Slots), lanes(Lanes) {}

Cell const& TextCells::cell(std::string_view text, std::size_t lane) {
  // A plain number is held in the cell itself: reading it costs no more than finding it, and it keeps
  // the places for texts, whose cells are worth sharing.
  double value = 0;
  if (plainNumber(text, value)) {
    unshared = Cell(value);
    return unshared;
  }
  AnalyticDouble exact;
  if (exactNumber(text, exact)) {
    unshared = Cell(exact);
    return unshared;
  }
  Lane& counts = lanes[lane % Lanes];
  if (text.size() > Bounds::SharedText) {
    unshared = Cell(Str(text.data(), text.size()));
    return unshared;
  }
  if (counts.passingBy && ++counts.passed < SampleEvery) {
    unshared = Cell(Str(text.data(), text.size()));
    return unshared;
  }
  counts.passed = 0;
  if (counts.tried == Window) {
    counts.passingBy = counts.found * RarelyFound < Window;
    counts.tried = counts.found = 0;
  }
  ++counts.tried;
  // Two places for each text: two texts of one slot can both stay. The hash kept with each spares
  // comparing texts that only share a slot; a short text is compared as the two words it hashes from.
  bool const isShort = text.size() <= TextHash::ShortText;
  TextHash::Words const words = isShort ? TextHash::words(text) : TextHash::Words{};
  std::size_t const hash = isShort ? TextHash::mixed(words, text.size()) : TextHash{}(text);
  auto same = [&](Recent const& place) {
    if (!place.used || place.hash != hash || place.text.size() != text.size()) return false;
    if (!isShort) return place.text == text;
    TextHash::Words const held = TextHash::words(place.text);
    return held.a == words.a && held.b == words.b;
  };
  std::size_t const slot = hash & (Slots - 1);
  Recent& first = recent[slot];
  Recent& second = recent[slot ^ 1];
  for (Recent* place : {&first, &second}) {
    if (same(*place)) {
      ++counts.found;
      if (place->hits < MostHits) ++place->hits;
      return place->cell;
    }
  }
  Recent& taken = !first.used || (second.used && first.hits <= second.hits) ? first : second;
  if (taken.used && taken.hits > 0) {
    // A text met again is worth more than one met once: it gives way only after as many misses.
    --taken.hits;
    unshared = read(text);
    return unshared;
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
  bool const negative = p < end && *p == '-';
  if (negative) ++p;
  std::uint64_t digitsValue = 0;
  std::size_t digits = 0, fraction = 0;
  for (; p < end && *p >= '0' && *p <= '9'; ++p, ++digits) digitsValue = digitsValue * 10 + std::uint64_t(*p - '0');
  if (p < end && *p == '.')
    for (++p; p < end && *p >= '0' && *p <= '9'; ++p, ++digits, ++fraction)
      digitsValue = digitsValue * 10 + std::uint64_t(*p - '0');
  if (digits == 0) return false;
  if (p == end && digits <= ExactDigits) {
    // The digits and the power of ten are both exact doubles, so one division rounds as reading the
    // text whole would.
    double const whole = double(digitsValue) / powersOfTen[fraction];
    value = negative ? -whole : whole;
    return true;
  }
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p < end && (*p == '+' || *p == '-')) ++p;
    std::size_t exponent = 0;
    while (p < end && *p >= '0' && *p <= '9') ++p, ++exponent;
    if (exponent == 0) return false;
  }
  if (p != end) return false;
  auto read = std::from_chars(start, end, value);
  return read.ec == std::errc() && read.ptr == end && std::isfinite(value);
}

bool TextCells::exactNumber(std::string_view text, AnalyticDouble& value) {
  // The exact form "## low high" of a number that has no shorter text reading back as itself: the two
  // halves read straight into the number.
  if (text.size() <= 3 || text.compare(0, 3, "## ") != 0) return false;
  char const* p = text.data() + 3;
  char const* const end = text.data() + text.size();
  int low = 0, high = 0;
  if (!readInt(p, end, low) || p == end || *p++ != ' ' || !readInt(p, end, high) || p != end) return false;
  value = AnalyticDouble(low, high);
  return true;
}

bool TextCells::readInt(char const*& p, char const* end, int& value) {
  bool const negative = p < end && *p == '-';
  char const* digits = negative ? p + 1 : p;
  std::int64_t read = 0;
  char const* q = digits;
  for (; q < end && *q >= '0' && *q <= '9'; ++q) {
    read = read * 10 + (*q - '0');
    if (read > std::int64_t(1) << 31) return false;
  }
  if (q == digits) return false;
  if (negative) read = -read;
  if (read < std::numeric_limits<int>::min() || read > std::numeric_limits<int>::max()) return false;
  value = int(read);
  p = q;
  return true;
}

Cell TextCells::read(std::string_view text) {
  // Any other spelling of an exact form, or a number out of range, takes the cell's own reading.
  AnalyticDouble exact;
  if (exactNumber(text, exact)) return Cell(exact);
  double value = 0;
  if (plainNumber(text, value)) return Cell(value);
  return Cell(Str(text.data(), text.size()));
}

}  // namespace VX
