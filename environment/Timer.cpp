/*
 * Measures elapsed time by reading a tick counter at start() and again at elapsed(). The
 * difference is turned into microseconds with the counter's frequency and then divided by the
 * units asked for. The default counter is the monotonic clock in microseconds. Int128 holds one
 * 64-bit value on the heap, with arithmetic that wraps modulo 2^64.
 */
#include "environment/Timer.h"

#include <time.h>

#include <cstdint>

namespace VX {

namespace {

std::int64_t wrap(std::uint64_t value) { return static_cast<std::int64_t>(value); }

// CLOCK_MONOTONIC in microseconds: frequency one million.
std::int64_t monotonicMicroseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

constexpr std::int64_t MonotonicFrequency = 1000000;

}  // namespace

Int128::Int128() : m_value(new std::int64_t(0)) {}
Int128::Int128(Int128 const& other) : m_value(new std::int64_t(*other.m_value)) {}
Int128::Int128(std::int64_t const& value) : m_value(new std::int64_t(value)) {}
Int128::Int128(int const& value) : m_value(new std::int64_t(value)) {}
Int128::~Int128() { delete m_value; }

Int128 Int128::operator=(Int128 other) {
  *m_value = *other.m_value;
  return *this;
}

bool Int128::operator==(Int128 other) const { return *m_value == *other.m_value; }
bool Int128::operator<(Int128 other) const { return *m_value < *other.m_value; }

Int128 Int128::operator+(Int128 other) const {
  // Adding through unsigned values wraps instead of overflowing signed; INT64_MAX + 1 gives
  // INT64_MIN.
  return Int128(wrap(static_cast<std::uint64_t>(*m_value) + static_cast<std::uint64_t>(*other.m_value)));
}
Int128 Int128::operator-(Int128 other) const {
  return Int128(wrap(static_cast<std::uint64_t>(*m_value) - static_cast<std::uint64_t>(*other.m_value)));
}
Int128 Int128::operator*(Int128 other) const {
  return Int128(wrap(static_cast<std::uint64_t>(*m_value) * static_cast<std::uint64_t>(*other.m_value)));
}
Int128 Int128::operator/(Int128 other) const {
  std::int64_t divisor = *other.m_value;
  // A zero divisor answers 0 instead of trapping.
  if (divisor == 0) return Int128();
  if (divisor == -1) return Int128(wrap(0 - static_cast<std::uint64_t>(*m_value)));  // INT64_MIN / -1 wraps
  return Int128(*m_value / divisor);
}

// Keeps only the low 32 bits.
int Int128::get() const { return static_cast<int>(static_cast<std::uint32_t>(*m_value)); }

Timer::Timer() : Timer(&monotonicMicroseconds, MonotonicFrequency) {}

Timer::Timer(Counter counter, std::int64_t frequency) : m_frequency(frequency), m_counter(counter) {}

Timer::~Timer() = default;

void Timer::start() { *&m_start = m_counter(); }

Int128 Timer::elapsed(Units units) {
  std::int64_t start = m_start.value();
  std::int64_t frequency = m_frequency.value();
  // A start of zero counts as not started, and a non-positive unit or frequency cannot divide, so
  // each answers 0.
  if (start == 0 || units <= 0 || frequency <= 0) return Int128();
  std::int64_t ticks = m_counter() - start;
  // Whole seconds and the remainder apart, so no product can overflow; with microsecond ticks the
  // microseconds are the ticks themselves.
  std::int64_t micro =
      frequency == 1000000 ? ticks : (ticks / frequency) * 1000000 + (ticks % frequency) * 1000000 / frequency;
  // Example: frequency 1000 and 2500 ticks give 2 * 1000000 + 500 * 1000000 / 1000 = 2500000
  // microseconds; units of 1000 then answer 2500.
  return Int128(micro / static_cast<std::int64_t>(units));
}

Int128 Timer::elapsed(int& value, Units units) {
  Int128 result = elapsed(units);
  // Only the low 32 bits reach value; the full result is returned.
  value = result.get();
  return result;
}

}  // namespace VX
