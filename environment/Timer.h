#pragma once
// A stop-watch over the monotonic clock, read in microsecond ticks.
#include <cstdint>

#include "include/Export.h"

namespace VX {

// One signed 64-bit value held on the heap (the width of the counter); every copy owns its own value.
// Arithmetic wraps on overflow; division truncates toward zero, and a division by zero gives 0.
class VX_EXPORT Int128 {
public:
  Int128();
  Int128(Int128 const& other);
  Int128(std::int64_t const& value);
  Int128(int const& value);
  ~Int128();

  // The held value, for the counter reading to write into.
  std::int64_t* operator&() { return m_value; }
  Int128 operator=(Int128 other);
  bool operator==(Int128 other) const;
  bool operator<(Int128 other) const;
  Int128 operator+(Int128 other) const;
  Int128 operator-(Int128 other) const;
  Int128 operator*(Int128 other) const;
  Int128 operator/(Int128 other) const;

  std::int64_t value() const { return *m_value; }
  // The low 32 bits.
  int get() const;

private:
  std::int64_t* m_value;
};

class VX_EXPORT Timer {
public:
  // The number of microseconds in the unit.
  enum Units : std::int64_t { Microseconds = 1, Milliseconds = 1000, Seconds = 1000000 };

  Timer();
  Timer(Timer const&) = default;
  Timer& operator=(Timer const&) = default;
  virtual ~Timer();

  void start();
  // Time since start() in whole units; 0 when never started or for units 0.
  Int128 elapsed(Units units);
  // The same, also storing its low 32 bits in value.
  Int128 elapsed(int& value, Units units);

protected:
  using Counter = std::int64_t (*)();
  // A timer over another counter, for tests.
  Timer(Counter counter, std::int64_t frequency);

private:
  Int128 m_start;
  Int128 m_frequency;
  Counter m_counter;
};

}  // namespace VX
